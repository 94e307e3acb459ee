/*
 * Tests text fields both through their own methods and by name through get, set and call, and
 * tests typing through a stage. The input fixture puts an editable field on a stage and gives it
 * the focus, so text and keys sent to the stage reach it. Its listeners count change events and
 * keep the text each input event carried, which lets tests tell refused input from accepted input.
 * The last test renders a field into an image and counts pixels.
 */
#include "runtime/core/definition_space.h"
#include "runtime/display/input_events.h"
#include "runtime/display/stage.h"
#include "runtime/text/text_field.h"

#include <gtest/gtest.h>

namespace {

// The default format is set before the text, because text takes the default format when it is
// inserted.
rt::TextFieldPtr sansField(const std::string& text, double size = 13) {
    auto tf = rt::TextField::create();
    auto f = rt::TextFormat::create();
    f->font = "_sans";
    f->size = size;
    tf->setDefaultTextFormat(f);
    tf->setText(text);
    return tf;
}

struct TextInput : ::testing::Test {
    std::shared_ptr<rt::Stage> stage = std::make_shared<rt::Stage>(1000, 600);
    rt::TextFieldPtr tf = sansField("");
    int changes = 0;
    // Holds the text as the events carried it, which is after the restrict filter has run.
    std::vector<std::string> typed;
    void SetUp() override {
        stage->resizeWindow(1000, 600);
        tf->setType("input");
        tf->setWidth(200);
        tf->setHeight(40);
        stage->addChild(tf);
        stage->setFocus(tf);
        tf->addEventListener(rt::Event::CHANGE, [this](rt::Event&) { ++changes; });
        tf->addEventListener(rt::TextEvent::TEXT_INPUT,
                             [this](rt::Event& e) { typed.push_back(static_cast<rt::TextEvent&>(e).text); });
    }
};

} // namespace

TEST(TextField, AutoSizeKeepsTheGutterAndTheAnchoredEdge) {
    struct Case {
        const char* mode;
        double anchor; // 0 left edge, 0.5 middle, 1 right edge stays
    };
    for (const Case& c : {Case{"left", 0}, Case{"center", 0.5}, Case{"right", 1}}) {
        SCOPED_TRACE(c.mode);
        auto tf = sansField("Hello world");
        tf->setX(50);
        // The point that has to stay put. If a field at x 50 shrinks from 100 to 80 wide, its left
        // edge moves to 50, 60 or 70 for left, center and right.
        double before = tf->x() + c.anchor * tf->fieldWidth();
        tf->set("autoSize", rt::Value(c.mode));
        // The 4 is the gutter of 2 on both sides.
        EXPECT_DOUBLE_EQ(tf->fieldWidth(), tf->textWidth() + 4);
        EXPECT_DOUBLE_EQ(tf->fieldHeight(), tf->textHeight() + 4);
        EXPECT_NEAR(tf->x() + c.anchor * tf->fieldWidth(), before, 1e-9);
        EXPECT_NEAR(tf->get("width").toNumber(), tf->textWidth() + 4, 1e-9);
        // Longer text grows it again around the same edge.
        before = tf->x() + c.anchor * tf->fieldWidth();
        tf->setText("Hello world, once more");
        EXPECT_NEAR(tf->x() + c.anchor * tf->fieldWidth(), before, 1e-9);
    }
    // Without auto size the box stays; with word wrap only the height follows the text.
    auto fixed = sansField("Hello world");
    // A new field is 100 by 100 until it is told otherwise.
    EXPECT_EQ(fixed->fieldWidth(), 100);
    EXPECT_EQ(fixed->fieldHeight(), 100);
    auto wrapped = sansField("alpha beta gamma delta epsilon zeta");
    wrapped->setWidth(80);
    wrapped->setWordWrap(true);
    wrapped->setAutoSize("left");
    // Word wrap needs a given width, so auto size leaves it at 80 and fits only the height.
    EXPECT_EQ(wrapped->fieldWidth(), 80);
    EXPECT_GT(wrapped->numLines(), 2);
    EXPECT_DOUBLE_EQ(wrapped->fieldHeight(), wrapped->textHeight() + 4);
    auto empty = sansField("");
    empty->setAutoSize("left");
    // With no text only the two gutters remain.
    EXPECT_EQ(empty->fieldWidth(), 4);
    EXPECT_THROW(empty->setAutoSize("middle"), rt::ArgumentError);
}

TEST(TextField, CharacterHitTestsByName) {
    auto tf = sansField("ab\ncd");
    tf->setX(300); // hit tests are in the field's own coordinates
    tf->setScaleX(2);
    // Index 2 is left out because it is the line break.
    for (int i : {0, 1, 3, 4}) {
        SCOPED_TRACE(i);
        rt::Value box = tf->call("getCharBoundaries", {rt::Value(i)});
        ASSERT_FALSE(box.isNull());
        double cx = box.get("x").toNumber() + box.get("width").toNumber() / 2;
        double cy = box.get("y").toNumber() + box.get("height").toNumber() / 2;
        EXPECT_EQ(tf->call("getCharIndexAtPoint", {rt::Value(cx), rt::Value(cy)}).toInt(), i);
        EXPECT_EQ(tf->call("getLineIndexOfChar", {rt::Value(i)}).toInt(), i / 3);
    }
    // x 90 lies to the right of the two letters. Below, index 9 is past the five characters and
    // gives null instead of an error.
    EXPECT_EQ(tf->call("getCharIndexAtPoint", {rt::Value(90), rt::Value(5)}).toInt(), -1);
    EXPECT_TRUE(tf->call("getCharBoundaries", {rt::Value(9)}).isNull());
    EXPECT_EQ(tf->get("numLines").toInt(), 2);
    EXPECT_EQ(tf->call("getLineText", {rt::Value(1)}).toString(), "cd");
    rt::Value m = tf->call("getLineMetrics", {rt::Value(0)});
    // Holds because the format sets no leading, which would add to the height.
    EXPECT_NEAR(m.get("height").toNumber(), m.get("ascent").toNumber() + m.get("descent").toNumber(), 1e-9);
}

TEST(TextField, StatusLogScrollsToItsLastLine) {
    auto tf = sansField("");
    tf->setMultiline(true);
    tf->setWordWrap(true);
    tf->setMouseEnabled(false);
    tf->setWidth(300);
    tf->setHeight(60);
    for (int i = 0; i < 12; ++i) {
        tf->appendText("line " + std::to_string(i) + "\n");
        // Scrolling after each append follows the way a running log is used; the position has to
        // keep up as the maximum grows.
        tf->scrollToLastLine();
    }
    EXPECT_EQ(tf->numLines(), 13); // the last line feed opens an empty line
    EXPECT_GT(tf->maxScrollV(), 1);
    EXPECT_EQ(tf->scrollV(), tf->maxScrollV());
    EXPECT_EQ(tf->bottomScrollV(), tf->numLines());
    EXPECT_EQ(tf->get("scrollV").toInt(), tf->get("maxScrollV").toInt());
}

TEST(TextField, FormatsThroughReflection) {
    rt::DefinitionSpace::shared().adoptPendingClasses();
    rt::ClassInfo& cls = rt::DefinitionSpace::shared().getClass("vorna.text.TextFormat");
    // Styles pass every argument as text; the empty ones stay unset.
    rt::Value args[] = {"Arial", "20", "0xFFfA04", "", "", "", "", "", "center"};
    auto fmt = cls.construct(args);
    // The text arguments are converted to the property's type: "20" to a number and the hex text
    // to a colour.
    EXPECT_EQ(fmt->get("size").toNumber(), 20);
    EXPECT_EQ(fmt->get("color").toUInt(), 0xFFFA04u);
    // An empty argument gives null, which differs from false: the format then says nothing about
    // bold.
    EXPECT_TRUE(fmt->get("bold").isNull());
    EXPECT_EQ(fmt->get("align").toString(), "center");
    fmt->set("letterSpacing", rt::Value("1"));
    EXPECT_EQ(fmt->get("letterSpacing").toNumber(), 1);

    auto tf = sansField("Hi there");
    // Without a range the format applies to the whole text, and reading it back without a range
    // covers the same.
    tf->call("setTextFormat", {rt::Value(fmt)});
    rt::Value got = tf->call("getTextFormat", {});
    EXPECT_EQ(got.get("font").toString(), "Arial");
    EXPECT_EQ(got.get("color").toUInt(), 0xFFFA04u);
    tf->set("textColor", rt::Value(0x00FF00u));
    // Setting textColor recolours text that is already there, so the range read finds the new
    // colour.
    EXPECT_EQ(tf->call("getTextFormat", {rt::Value(0), rt::Value(2)}).get("color").toUInt(), 0x00FF00u);
    tf->set("htmlText", rt::Value("a<br>b"));
    EXPECT_EQ(tf->get("text").toString(), "a\rb");
    // The br tag became a single break between the two letters.
    EXPECT_EQ(tf->get("length").toInt(), 3);

    rt::ClassInfo& sizes = rt::DefinitionSpace::shared().getClass("vorna.text.TextFieldAutoSize");
    EXPECT_EQ(sizes.getStatic("CENTER").toString(), "center");
}

TEST_F(TextInput, RestrictRefusesTheBlankAndMaxCharsCountsCodePoints) {
    tf->setRestrict("^ ");
    // The blank is filtered out of the middle and the rest lands as one edit, so one input event
    // and one change follow. The lone blank sent next leaves nothing to insert and raises neither.
    stage->textInput("a b");
    EXPECT_EQ(tf->text(), "ab");
    stage->textInput(" ");
    EXPECT_EQ(tf->text(), "ab");
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(typed, (std::vector<std::string>{"ab"}));

    // "ab" is already there, so two of the three letters fit. The result is 6 bytes long but 4
    // code points, and the caret index counts code points as well.
    tf->setMaxChars(4);
    stage->textInput("\xC3\xBC\xC3\xB6\xC3\xA7"); // three letters, room for two
    EXPECT_EQ(tf->text(), "ab\xC3\xBC\xC3\xB6");
    EXPECT_EQ(tf->caretIndex(), 4);
    // The field is full, so this is dropped without a change event.
    stage->textInput("x");
    EXPECT_EQ(tf->text(), "ab\xC3\xBC\xC3\xB6");
    EXPECT_EQ(changes, 2);
    // Restrict and maxChars bind typing only, not the program.
    tf->setText("a b c d e");
    EXPECT_EQ(tf->text(), "a b c d e");
}

TEST_F(TextInput, CaretKeysEditingAndCancelledInput) {
    stage->textInput("hello");
    // The caret goes from 5 to 3. Backspace then removes the "l" before it and leaves it at 2, and
    // Delete removes the "l" after it without moving it.
    stage->keyDown(rt::keys::LEFT, 0);
    stage->keyDown(rt::keys::LEFT, 0);
    stage->keyDown(rt::keys::BACKSPACE, 8);
    EXPECT_EQ(tf->text(), "helo");
    EXPECT_EQ(tf->caretIndex(), 2);
    stage->keyDown(rt::keys::DELETE_KEY, 127);
    EXPECT_EQ(tf->text(), "heo");
    stage->textInput("X");
    EXPECT_EQ(tf->text(), "heXo");
    // Typing "hello", Backspace, Delete and typing "X" make four changes; moving the caret makes
    // none.
    EXPECT_EQ(changes, 4);

    // Shift+Right selects; typing replaces the selection.
    rt::PointerModifiers shift;
    shift.shift = true;
    stage->keyDown(rt::keys::RIGHT, 0, shift);
    // The caret stood at 3, behind the "X", so the selection covers only the "o".
    EXPECT_EQ(tf->selectionBeginIndex(), 3);
    EXPECT_EQ(tf->selectionEndIndex(), 4);
    stage->textInput("Y");
    EXPECT_EQ(tf->text(), "heXY");

    // Enter is a line break only in a multi-line field.
    stage->keyDown(rt::keys::ENTER, 13);
    EXPECT_EQ(tf->text(), "heXY");
    tf->setMultiline(true);
    stage->keyDown(rt::keys::ENTER, 13);
    EXPECT_EQ(tf->text(), "heXY\r");

    // A listener can refuse typed text before it lands.
    tf->addEventListener(rt::TextEvent::TEXT_INPUT, [](rt::Event& e) { e.preventDefault(); });
    // Cancelled input must not raise a change event either, so the count is compared as well as
    // the text.
    int before = changes;
    stage->textInput("z");
    EXPECT_EQ(tf->text(), "heXY\r");
    EXPECT_EQ(changes, before);

    // A dynamic field takes no typing.
    tf->setType("dynamic");
    stage->textInput("q");
    EXPECT_EQ(tf->text(), "heXY\r");
}

TEST_F(TextInput, ClickPlacesTheCaret) {
    tf->setText("abcdef");
    // The field sits unscaled at the stage's origin and the window has the stage's size, so the
    // box can be used directly as pointer coordinates. One unit into character 3 is in its left
    // half, which puts the caret before it.
    auto box = *tf->getCharBoundaries(3);
    stage->pointerDown(box.x + 1, box.y + 2);
    stage->pointerUp(box.x + 1, box.y + 2);
    EXPECT_EQ(tf->caretIndex(), 3);
    EXPECT_EQ(stage->focus(), tf);
}

TEST(TextField, DrawsItsTextInTheFormatColour) {
    auto tf = sansField("MMMM", 20);
    tf->setTextColor(0xFF0000);
    tf->setBackground(true);
    tf->setBackgroundColor(0x0000FF);
    tf->setAutoSize("left");
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 120, 40);
    cairo_t* cr = cairo_create(s);
    rt::RenderContext ctx;
    ctx.cr = cr;
    tf->renderContent(ctx);
    cairo_destroy(cr);
    // Cairo requires a flush before the pixels are read directly, as drawing may still be pending.
    cairo_surface_flush(s);
    int reds = 0, blues = 0;
    auto* data = cairo_image_surface_get_data(s);
    int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 120; ++x) {
            // ARGB32 pixels are native-endian 32-bit words, so the comparisons hold on either byte
            // order. The stride counts bytes, so the row offset is added before the cast.
            uint32_t p = reinterpret_cast<uint32_t*>(data + y * stride)[x];
            // Only pure colours count. Smoothed glyph edges blend red and blue and match neither,
            // which is why the limits below are low.
            if (p == 0xFFFF0000u) ++reds;
            if (p == 0xFF0000FFu) ++blues;
        }
    // The pixel data belongs to the surface, so it is released only after counting.
    cairo_surface_destroy(s);
    EXPECT_GT(reds, 20);
    EXPECT_GT(blues, 100);
}

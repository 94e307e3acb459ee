/*
 * Checks the size arithmetic with tables of plain numbers, then the module itself on a headless
 * stage. The TextFix tests build fields under a scaled viewport, call load() to put the module on
 * the stage, and read the sizes the fields end up with. Fields are raised as they are added; what
 * changes afterwards is picked up at the end of a frame, so those tests advance the loop before
 * looking.
 */
#include "performance/yazi/AndroidYazi.h"
#include "performance/yazi/readable_text.h"

#include "runtime/backend/headless/headless_stage.h"
#include "runtime/loop/event_loop.h"
#include "runtime/platform/runtime_facts.h"
#include "runtime/text/text_format.h"
#include "runtime/tests/support/test_runtime.h"

#include <gtest/gtest.h>

namespace {

TEST(ReadableText, RaisesOnlyWhatTheScreenDrawsTooSmall) {
    struct Case {
        double size, scale, dpi, expected;
    } cases[] = {
        {10, 1.2, 320, 13.5}, // 12 screen pixels against 16: 13.33 rounded up to a half
        {14, 1.2, 320, 14},   // 16.8 already
        {10, 1.8, 420, 12},   // 18 against 21
        {12, 1.8, 420, 12},   // 21.6
        {10, 1.8, 160, 10},   // a screen of the baseline density reads 8 pixels
        {6, 1, 96, 8},        // below the baseline the minimum stays 8 pixels
        {10, 0, 420, 10},     // no scale known: left alone
        {0, 1.8, 420, 0},
    };
    // Exact comparison works because the raised results are whole or half numbers.
    for (const auto& c : cases)
        EXPECT_EQ(yazi::readableSize(c.size, c.scale, yazi::readablePixels(c.dpi)), c.expected)
            << c.size << " at " << c.scale << " and " << c.dpi << " dpi";
}

// Four units of each box side go to the field's gutter: a box 100 wide leaves 96, which text 90
// wide may fill at 10.67, rounded down to 10.5.
TEST(ReadableText, GrowsOnlyAsFarAsTheBoxHasRoom) {
    struct Case {
        double size, wanted, textW, textH, boxW, boxH;
        bool wraps;
        double expected;
    } cases[] = {
        {10, 13.5, 50, 12, 200, 40, false, 13.5}, // room enough
        {10, 13.5, 90, 12, 100, 40, false, 10.5}, // 96 / 90 of the width
        {10, 13.5, 50, 14, 200, 20, false, 11},   // 16 / 14 of the height
        {10, 13.5, 96, 30, 100, 60, true, 13.5},  // wraps: the width never limits, the lines do
        {10, 13.5, 96, 40, 100, 60, true, 11.5},  // sqrt(56 / 40) = 1.18
        {10, 13.5, 100, 12, 100, 40, false, 10},  // already full
        {10, 8, 50, 12, 200, 40, false, 10},      // nothing wanted
    };
    for (const auto& c : cases)
        EXPECT_EQ(yazi::sizeWithRoom(c.size, c.wanted, c.textW, c.textH, c.boxW, c.boxH, c.wraps), c.expected)
            << c.textW << "x" << c.textH << " in " << c.boxW << "x" << c.boxH;
}

struct TextFix : ::testing::Test {
    rt::test::TestRuntime runtime;
    rt::EventLoop& loop = runtime.loop();
    std::unique_ptr<rt::HeadlessStage> screen;
    std::shared_ptr<rt::Sprite> viewport = std::make_shared<rt::Sprite>();
    std::shared_ptr<yazi::AndroidYazi> fix;

    void SetUp() override {
        // At 320 dpi the minimum is 8 * 2 = 16 pixels. With the viewport's scale of 1.2 that is
        // 13.33 units, hence the 13.5 expected in the tests below.
        rt::RuntimeFacts::instance().setScreenDpi(320);
        screen = std::make_unique<rt::HeadlessStage>(1600, 720);
        screen->start();
        viewport->setName(yazi::AndroidYazi::VIEWPORT_NAME);
        viewport->setScaleX(1.2);
        viewport->setScaleY(1.2);
        screen->stage().addChild(viewport);
    }
    void TearDown() override {
        // The module goes first: leaving the stage makes it drop its plain pointer to that stage
        // before the stage is destroyed.
        if (fix && fix->parent()) fix->parent()->removeChild(fix);
        fix.reset();
        screen.reset();
        rt::RuntimeFacts::instance().setScreenDpi(96);
    }
    // A separate step, so that a test can place fields both before and after the module arrives.
    void load() {
        fix = std::make_shared<yazi::AndroidYazi>();
        screen->stage().addChild(fix);
    }
    static std::shared_ptr<rt::TextField> field(double size, const std::string& text = "Kışla %42") {
        auto f = rt::TextField::create();
        auto format = rt::TextFormat::create();
        format->font = "_sans";
        format->size = size;
        f->setDefaultTextFormat(format);
        f->setText(text);
        return f;
    }
    // Size of the first run only; the text must not be empty.
    static double sizeOf(const rt::TextField& f) { return f.engine().runs().front().format.size; }
};

TEST_F(TextFix, SmallGameTextsAreRaisedAndStaySo) {
    auto early = field(10);
    viewport->addChild(early);
    load();
    EXPECT_EQ(sizeOf(*early), 13.5) << "what stood before the module came";

    auto holder = std::make_shared<rt::Sprite>();
    auto small = field(10), large = field(14), mixed = field(10, "Demir kılıç 120");
    // Wide enough for the text to reach 27 later in this test.
    small->setWidth(400);
    auto tight = field(10, "Görev Defteri");
    // Four units for the gutter and four to spare: the text can grow a little, but not by the 35
    // percent that 13.5 would take.
    tight->setWidth(tight->textWidth() + 4 + 4);
    holder->addChild(tight);
    rt::TextFormat big;
    big.size = 18;
    // The first five characters get 18 and the rest stay at 10, so the field has two sizes and is
    // left alone.
    mixed->setTextFormat(big, 0, 5);
    auto window = std::make_shared<rt::Sprite>();
    window->addChild(small);
    viewport->addChild(window);
    holder->addChild(large);
    holder->addChild(mixed);
    // The holder is added with its fields already inside, so they are found by walking down from
    // it.
    viewport->addChild(holder);
    auto outside = field(10);
    // Directly on the stage, beside the viewport rather than in it.
    screen->stage().addChild(outside);
    EXPECT_EQ(sizeOf(*small), 13.5);
    EXPECT_EQ(small->defaultTextFormat()->size, 13.5) << "text set later comes at the size too";
    EXPECT_EQ(sizeOf(*large), 14);
    EXPECT_EQ(sizeOf(*mixed), 18) << "the game's own emphasis is kept";
    EXPECT_EQ(mixed->engine().runs().back().format.size, 10);
    EXPECT_EQ(sizeOf(*outside), 10) << "only the game's texts";
    EXPECT_GT(sizeOf(*tight), 10);
    EXPECT_LT(sizeOf(*tight), 13.5) << "no further than its box has room";
    EXPECT_LE(tight->textWidth(), tight->fieldWidth() - 4);

    // The game writes its text again in its own small format: drawn raised all the same.
    rt::TextFormat own;
    own.size = 10;
    small->setText("Kışla %43");
    small->setTextFormat(own);
    // Lets a frame end, which is when the rewritten text is looked at again.
    loop.advance(100);
    EXPECT_EQ(sizeOf(*small), 13.5);

    // A window shrunk to fit the screen shows its texts smaller: they are raised further.
    window->setScaleY(0.5);
    loop.advance(100);
    EXPECT_EQ(sizeOf(*small), 27);
}

// A field that sizes itself to its text grows no further than the panel it is drawn on.
TEST_F(TextFix, TextsStayInsideTheirPanels) {
    load();
    auto panel = std::make_shared<rt::Sprite>();
    panel->graphics().beginFill(0x170A22);
    panel->graphics().drawRect(0, 0, 200, 150);
    panel->graphics().endFill();
    auto title = field(12, "Görevler"), line = field(12, "• Kışlayı 2. seviyeye yükselt");
    for (auto& f : {title, line}) {
        // An autosized field has no box of its own to limit it, so the drawn panel has to: 200
        // less the 12 on the left and 4 of gutter leaves 184 for the text.
        f->setAutoSize("left");
        f->setX(12);
        panel->addChild(f);
    }
    line->setY(40);
    const double before = line->textWidth();
    // Checks the premise. Going from 12 to 13.5 is a growth of 1.125, and 200 / 1.125 = 177.8 is
    // about where a line begins to be too long for it.
    ASSERT_GT(before + 12 + 4, 200 / 1.125) << "a line that nearly fills its panel";
    // Attached last, because the fields are measured and raised at this moment and need their
    // places and neighbours by then.
    viewport->addChild(panel);
    EXPECT_EQ(sizeOf(*title), 13.5);
    EXPECT_GT(sizeOf(*line), 12) << "as far as there is room";
    EXPECT_LT(sizeOf(*line), 13.5);
    EXPECT_LE(line->getBounds(panel.get()).right(), 200);
}

TEST_F(TextFix, NothingHappensWithoutTheGameViewport) {
    screen->stage().removeChild(viewport);
    auto plain = std::make_shared<rt::Sprite>();
    auto text = field(10);
    plain->addChild(text);
    screen->stage().addChild(plain);
    load();
    loop.advance(100);
    EXPECT_EQ(sizeOf(*text), 10);
    // The field was never taken in, which says more than its unchanged size.
    EXPECT_EQ(fix->knownFields(), 0u);
}

} // namespace

#include "runtime/text/fonts.h"
#include "runtime/text/restrict.h"
#include "runtime/text/text_engine.h"
#include "runtime/util/text.h"

#include <gtest/gtest.h>

using rt::text::TextEngine;

namespace {

rt::CharFormat sans(double size = 13) {
    rt::CharFormat f;
    f.font = "_sans";
    f.size = size;
    return f;
}

struct TextLayout : ::testing::Test {
    TextEngine e;
    void SetUp() override {
        e.setDefaultFormat(sans());
        e.setSize(200, 100);
    }
};

} // namespace

TEST(TextFonts, DeviceAndWebNamesResolveToInstalledFamilies) {
    EXPECT_EQ(rt::text::resolveFamily("_sans"), "DejaVu Sans");
    EXPECT_EQ(rt::text::resolveFamily("Arial"), "DejaVu Sans");
    EXPECT_EQ(rt::text::resolveFamily("tahoma"), "DejaVu Sans");
    EXPECT_EQ(rt::text::resolveFamily("_serif"), "DejaVu Serif");
    EXPECT_EQ(rt::text::resolveFamily("_typewriter"), "DejaVu Sans Mono");
    EXPECT_EQ(rt::text::resolveFamily("No Such Face 123"), "DejaVu Sans");

    // The three names measure the same, and twice the text is twice as wide.
    double widths[3];
    const char* names[] = {"_sans", "Arial", "Tahoma"};
    for (int i = 0; i < 3; ++i) {
        TextEngine e;
        rt::CharFormat f = sans();
        f.font = names[i];
        e.setDefaultFormat(f);
        e.setText("Hello world");
        widths[i] = e.textWidth();
    }
    // Loose bounds catch a missing or badly scaled measurement; the equalities below do the exact
    // comparison.
    EXPECT_GT(widths[0], 50);
    EXPECT_LT(widths[0], 90);
    EXPECT_DOUBLE_EQ(widths[0], widths[1]);
    EXPECT_DOUBLE_EQ(widths[0], widths[2]);
}

TEST_F(TextLayout, MeasuresLinesAndEmptyText) {
    EXPECT_EQ(e.textWidth(), 0);
    EXPECT_EQ(e.textHeight(), 0);
    // Empty text has no height but still counts as one line.
    EXPECT_EQ(e.numLines(), 1);

    e.setText("ab");
    double one = e.textWidth();
    double h1 = e.textHeight();
    e.setText("abab");
    EXPECT_NEAR(e.textWidth(), 2 * one, 0.01);
    // A line feed is a line break and reads back as a carriage return.
    e.setText("ab\ncd\r\nef");
    EXPECT_EQ(e.text(), "ab\rcd\ref");
    EXPECT_EQ(e.numLines(), 3);
    EXPECT_NEAR(e.textHeight(), 3 * h1, 0.01);
    EXPECT_EQ(e.lineText(0), "ab\r");
    EXPECT_EQ(e.lineText(2), "ef");
    EXPECT_EQ(e.lineOffset(1), 3u);
    EXPECT_EQ(e.lineIndexOfChar(4), 1);
    EXPECT_EQ(e.lineIndexOfChar(99), -1);
    rt::text::LineMetrics m = e.lineMetrics(1);
    EXPECT_NEAR(m.ascent + m.descent, h1, 0.01);
    // The left gutter.
    EXPECT_DOUBLE_EQ(m.x, 2);
    EXPECT_THROW(e.lineMetrics(3), rt::RangeError);

    // Leading adds space between lines.
    rt::TextFormat lead;
    lead.leading = 5;
    e.setFormat(lead, 0, e.length());
    // Three lines at leading 5 grow by 10, not 15: the text height leaves out the leading after
    // the last line, while the metrics of a single line include it.
    EXPECT_NEAR(e.textHeight(), 3 * h1 + 10, 0.01);
    EXPECT_DOUBLE_EQ(e.lineMetrics(0).height, m.ascent + m.descent + 5);
}

TEST_F(TextLayout, CharacterHitTestsRoundTripThroughBoundaries) {
    e.setText("Wij\rxyz");
    for (size_t i = 0; i < e.length(); ++i) {
        if (e.charAt(i) == U'\r') continue;
        SCOPED_TRACE(i);
        auto box = e.charBoundaries(i);
        ASSERT_TRUE(box);
        EXPECT_GT(box->width, 0);
        // The middle of a character's box has to lead back to the same index.
        EXPECT_EQ(e.charIndexAtPoint(box->x + box->width / 2, box->y + box->height / 2), int(i));
        EXPECT_EQ(e.lineIndexAtPoint(box->x + 1, box->y + 1), e.lineIndexOfChar(i));
    }
    auto first = *e.charBoundaries(0);
    EXPECT_DOUBLE_EQ(first.x, 2);
    EXPECT_DOUBLE_EQ(first.y, 2);
    // The gutter, past the line's end and below the last line hold no character.
    EXPECT_EQ(e.charIndexAtPoint(1, 5), -1);
    EXPECT_EQ(e.charIndexAtPoint(150, 5), -1);
    EXPECT_EQ(e.charIndexAtPoint(5, 90), -1);
    // The text has 7 characters, so index 7 is one past the last.
    EXPECT_FALSE(e.charBoundaries(7));

    // Centred text moves the boxes, and the hit tests follow.
    rt::TextFormat c;
    c.align = rt::TextAlign::Center;
    e.setFormat(c, 0, e.length());
    auto moved = *e.charBoundaries(0);
    EXPECT_NEAR(moved.x, 2 + (196 - e.lineMetrics(0).width) / 2, 0.01);
    EXPECT_EQ(e.charIndexAtPoint(moved.x + 1, moved.y + 1), 0);
    // This point held a character before centring and is now blank.
    EXPECT_EQ(e.charIndexAtPoint(5, 5), -1);

    // Insertion points: the left half of a character goes before it, the right half after.
    auto y = *e.charBoundaries(5);
    // Index 5 is the "y" in the second line, as the break takes index 3.
    EXPECT_EQ(e.caretIndexAtPoint(y.x + 1, y.y + 2), 5u);
    EXPECT_EQ(e.caretIndexAtPoint(y.x + y.width - 1, y.y + 2), 6u);
    EXPECT_EQ(e.caretIndexAtPoint(195, 5), 3u); // end of the first line, before its break
}

TEST_F(TextLayout, WordWrapBreaksAtWordsAndLinesCoverTheText) {
    e.setSize(80, 100);
    e.setWordWrap(true);
    e.setText("alpha beta gamma delta epsilon");
    int n = e.numLines();
    EXPECT_GE(n, 3);
    std::string joined;
    for (int i = 0; i < n; ++i) {
        joined += e.lineText(i);
        // A field 80 wide leaves 76 between the gutters; the extra hundredth absorbs rounding.
        EXPECT_LE(e.lineMetrics(i).width, 76.01);
    }
    // Wrapping neither drops nor adds characters: the blank at a break stays at the end of the
    // line before it.
    EXPECT_EQ(joined, e.text());
    EXPECT_EQ(e.lineText(0), "alpha beta ");
    // A wider field rewraps.
    e.setSize(400, 100);
    EXPECT_EQ(e.numLines(), 1);
}

TEST_F(TextLayout, ScrollingByLines) {
    std::string text;
    for (int i = 0; i < 10; ++i)
        text += "line " + std::to_string(i) + "\n";
    // The last line feed is cut off, since it would open an eleventh, empty line.
    e.setText(text.substr(0, text.size() - 1));
    double lh = e.lineMetrics(0).height;
    e.setSize(200, 3 * lh + 4 + 1);
    EXPECT_EQ(e.numLines(), 10);
    EXPECT_EQ(e.maxScrollV(), 8);
    EXPECT_EQ(e.scrollV(), 1);
    EXPECT_EQ(e.bottomScrollV(), 3);
    e.setScrollV(e.maxScrollV());
    EXPECT_EQ(e.bottomScrollV(), 10);
    // Hit tests see the scrolled text.
    EXPECT_EQ(e.lineIndexAtPoint(5, 2 + lh / 2), 7);
    // A position past the end is clamped to the maximum.
    e.setScrollV(50);
    EXPECT_EQ(e.scrollV(), 8);
}

TEST_F(TextLayout, FormatsPerRangeSurviveEdits) {
    e.setText("hello world");
    rt::TextFormat red;
    red.color = 0xFF0000;
    red.bold = true;
    // The end index is exclusive, so 6 to 11 covers "world".
    e.setFormat(red, 6, 11);
    EXPECT_EQ(e.format(6, 11)->color, 0xFF0000u);
    // A property that differs within the range comes back unset, while the shared size is still
    // reported.
    EXPECT_FALSE(e.format(0, 11)->color); // mixed
    EXPECT_EQ(e.format(0, 11)->size, 13);
    e.replace(0, 5, "bye"); // inserted text takes the default format
    EXPECT_EQ(e.text(), "bye world");
    EXPECT_EQ(e.format(0, 3)->color, 0u);
    // Replacing five characters with three moves the red range from 6-11 to 4-9.
    EXPECT_EQ(e.format(4, 9)->color, 0xFF0000u);
    EXPECT_EQ(e.formatAt(3).color, 0u);
    e.append("!");
    // Appended text takes the default format too, not that of the red character before it.
    EXPECT_EQ(e.formatAt(9).color, 0u);
    // The runs are "bye ", "world" and "!": the new word and the old blank share one run because
    // their formats match.
    EXPECT_EQ(e.runs().size(), 3u);
}

TEST_F(TextLayout, HtmlSubsetInAndOut) {
    e.setHtml("<p align='center'><font color=\"#FF0000\" size='20'>Hi &amp; bye</font></p><p>x<br/><b>y</b> "
              "<i>z</i> &#252;<foo>q</foo></p>");
    // A paragraph end and a br each become one break, with none after the last paragraph. The
    // unknown foo tag vanishes but its content stays, and character 252 arrives as two UTF-8
    // bytes.
    EXPECT_EQ(e.text(), "Hi & bye\rx\ry z \xC3\xBCq");
    EXPECT_EQ(e.format(0, 8)->color, 0xFF0000u);
    EXPECT_EQ(e.format(0, 8)->size, 20);
    EXPECT_EQ(e.format(0, 8)->align, rt::TextAlign::Center);
    EXPECT_EQ(e.format(11, 12)->bold, true);
    EXPECT_EQ(e.format(13, 14)->italic, true);
    // The "x" is back at the default size, so the font tag ended with its closing tag.
    EXPECT_EQ(e.format(9, 10)->size, 13);
    EXPECT_EQ(e.numLines(), 3);

    std::string html = e.html();
    EXPECT_NE(html.find("COLOR=\"#FF0000\""), std::string::npos);
    EXPECT_NE(html.find("Hi &amp; bye"), std::string::npos);
    // Reading the output into a second engine shows that it keeps text and formats, whatever its
    // exact markup.
    TextEngine again;
    again.setDefaultFormat(sans());
    again.setHtml(html);
    EXPECT_EQ(again.text(), e.text());
    EXPECT_EQ(again.format(0, 8)->color, 0xFF0000u);
    EXPECT_EQ(again.format(0, 8)->align, rt::TextAlign::Center);
    EXPECT_EQ(again.format(11, 12)->bold, true);

    // A lone "<" is text; an unclosed tag still applies.
    e.setHtml("a < b <font color='#00ff00'>c");
    EXPECT_EQ(e.text(), "a < b c");
    // Tags take no index, so the "c" is character 6.
    EXPECT_EQ(e.formatAt(6).color, 0x00FF00u);
}

// A label's cost stays linear in its length: formats are bounded in number, depth and
// size however the label repeats them (a long face once made every open tag a copy).
TEST(TextHtml, LongLabelsKeepBoundedFormats) {
    const std::string face(40000, 'A');
    std::string label = "<font face='" + face + "' href='x'>";
    for (int i = 0; i < 20000; ++i)
        label += "<b>x</b><i>y</i>";
    label += "</font>";
    rt::text::StyledText st = rt::text::parseHtml(label, sans());
    EXPECT_EQ(st.text.size(), 40000u) << "all of the text stays";
    EXPECT_LE(st.runs.size(), rt::text::kMaxHtmlRuns);
    EXPECT_EQ(st.runs.back().end, 40000u);
    for (const auto& r : st.runs)
        ASSERT_LE(r.format.font.size(), rt::text::kMaxHtmlAttribute);

    // Tags nested past the bound keep their text but change the format no further.
    std::string deep;
    for (int i = 0; i < 30000; ++i)
        deep += "<font size='+1'>";
    deep += "x";
    for (int i = 0; i < 30000; ++i)
        deep += "</font>";
    deep += "y";
    st = rt::text::parseHtml(deep, sans());
    EXPECT_EQ(st.text, "xy");
    ASSERT_EQ(st.runs.size(), 2u);
    EXPECT_EQ(st.runs[0].format.size, 13 + double(rt::text::kMaxHtmlNesting));
    EXPECT_EQ(st.runs[1].format.size, 13);

    // An empty line stays a line when the text is written and read again.
    st = rt::text::parseHtml("<p>a</p><p></p><p>b</p>", sans());
    EXPECT_EQ(st.text, "a\r\rb");
    EXPECT_EQ(rt::text::parseHtml(rt::text::toHtml(st), sans()).text, "a\r\rb");

    // A character cut in two by a tag is two replacement characters, and the runs count
    // the code points the text holds.
    st = rt::text::parseHtml("a\xC4<b>\x9F</b>", sans());
    EXPECT_EQ(st.text, "a\uFFFD\uFFFD");
    EXPECT_EQ(st.runs.back().end, 3u);

    // A link target without an address is written back too.
    st = rt::text::parseHtml("<a target='_blank'>t</a>", sans());
    EXPECT_EQ(rt::text::parseHtml(rt::text::toHtml(st), sans()).runs.at(0).format.target, "_blank");
}

// A field's layout costs no more than a screen can show: past the bound the text is
// cut with an ellipsis (the field still holds all of it), and many short lines are laid
// out in pieces whose positions join up as one text.
TEST_F(TextLayout, LongTextsAreCutAndManyLinesJoinUp) {
    std::string refusal;
    while (refusal.size() < (1u << 20))
        refusal += "ab\n";
    e.setText(refusal);
    EXPECT_EQ(e.length(), refusal.size());
    const size_t shown = rt::text::kMaxLaidOutCodePoints;
    EXPECT_EQ(e.numLines(), int(shown / 3) + 1);
    EXPECT_FALSE(e.charBoundaries(shown));
    EXPECT_TRUE(e.charBoundaries(shown - 1));
    EXPECT_EQ(e.caretIndexAtPoint(1e6, 1e9), shown) << "the caret stops where the cut starts";

    std::string text;
    for (int i = 0; i < 100; ++i)
        text += "line " + std::to_string(i) + "\n";
    e.setText(text);
    e.setSize(200, 5000); // every line in view, for the hit tests
    ASSERT_EQ(e.numLines(), 101);
    const double step = e.lineMetrics(0).height;
    for (int line : {1, 31, 32, 33, 64, 99}) {
        SCOPED_TRACE(line);
        size_t first = e.lineOffset(line);
        EXPECT_EQ(e.lineText(line), "line " + std::to_string(line) + "\r");
        auto box = e.charBoundaries(first + 1);
        ASSERT_TRUE(box);
        EXPECT_NEAR(box->y, rt::text::kGutter + step * line, 0.01);
        e.setScrollV(1);
        EXPECT_EQ(e.charIndexAtPoint(box->x + box->width / 2, box->y + box->height / 2), int(first + 1));
        EXPECT_NEAR(e.caretRect(first).y, box->y, 0.01);
        EXPECT_EQ(e.lineIndexOfChar(first), line);
    }
    EXPECT_NEAR(e.textHeight(), step * 101, 0.01);
}

TEST(TextCut, OutsideTextsKeepTheirStartAndEndInAnEllipsis) {
    EXPECT_EQ(rt::cutWithEllipsis("short", 5), "short");
    EXPECT_EQ(rt::cutWithEllipsis("longer", 5), "long\u2026");
    EXPECT_EQ(rt::cutWithEllipsis("\u011fa\u011f\u0131\u00e7", 3), "\u011fa\u2026");
    EXPECT_EQ(rt::cutWithEllipsis("abc", 0), "");
    EXPECT_EQ(rt::codePointCount(rt::cutWithEllipsis(std::string(1 << 20, 'x'), 240)), 240u);
}

TEST(TextRestrict, FiltersTypedCharacters) {
    struct Case {
        const char* pattern;
        const char* typed;
        const char* kept;
    };
    // A leading ^ allows everything except what follows; a later one takes characters back out, so
    // "A-Z^Q" drops only Q. A backslash makes the next character literal. The expected text of the
    // first case is split so that the "c" is not read as part of the hex escape.
    const Case cases[] = {
        {"^ ", "a b\xC3\xBC c",
         "ab\xC3\xBC"
         "c"},
        {"A-Z", "aB1-", "AB"}, // the other case is taken when it is allowed
        {"0-9", "a1b2", "12"},
        {"^0-9", "a1b2", "ab"},
        {"A-Z^Q", "ABQZ", "ABZ"},
        {"a\\-z", "ab-z", "a-z"},
        {"\\^0-9", "^5x", "^5"},
        {"", "abc", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        EXPECT_EQ(rt::text::Restrict(c.pattern).filterText(c.typed), c.kept);
    }
    // No pattern allows everything, unlike the empty pattern above, which allows nothing.
    EXPECT_EQ(rt::text::Restrict().filterText("a b"), "a b");
    EXPECT_FALSE(rt::text::Restrict("^ ").allows(U' '));
}

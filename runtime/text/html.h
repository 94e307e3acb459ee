#pragma once
// The small HTML subset of text fields: <p align>, <br>, <font face size color
// letterSpacing kerning>, <b>, <i>, <u>, <a href target>, <textformat leftmargin
// rightmargin indent leading>, the five named entities and numeric references. Other
// tags are dropped and their text kept. Line breaks become carriage returns, the
// field's own line separator.
#include "runtime/text/text_format.h"

#include <string>
#include <string_view>
#include <vector>

namespace rt::text {

// Characters [begin, end) (code points) drawn with one format.
struct FormatRun {
    size_t begin = 0;
    size_t end = 0;
    CharFormat format;
    bool operator==(const FormatRun&) const = default;
};

struct StyledText {
    std::string text;
    std::vector<FormatRun> runs; // ordered, adjacent, covering the whole text
};

// Bounds that keep a label's cost linear in its length: open tags that change the
// format, runs (further text goes on in the last run's format) and the bytes of a
// face, link or target.
inline constexpr size_t kMaxHtmlNesting = 64;
inline constexpr size_t kMaxHtmlRuns = 4096;
inline constexpr size_t kMaxHtmlAttribute = 1024;

StyledText parseHtml(std::string_view html, const CharFormat& base);
// The text as the subset again, one <P> per line, formats as <FONT>, <B>, <I>, <U>.
std::string toHtml(const StyledText& t);

} // namespace rt::text

// A text field's HTML subset: what parseHtml gives is a text with ordered, adjacent
// runs covering it, within the bounds on runs and attribute sizes; toHtml of it read
// again gives the same text and, character by character, the same formats (the
// paragraph attributes toHtml does not write aside).
#include "runtime/text/html.h"
#include "runtime/util/text.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

void checkRuns(const rt::text::StyledText& t) {
    size_t length = rt::codePointCount(t.text);
    size_t at = 0;
    for (const auto& r : t.runs) {
        if (r.begin != at || r.end <= r.begin) __builtin_trap();
        if (r.format.font.size() > rt::text::kMaxHtmlAttribute || r.format.url.size() > rt::text::kMaxHtmlAttribute)
            __builtin_trap();
        at = r.end;
    }
    if (at != length) __builtin_trap();
    if (t.runs.size() > rt::text::kMaxHtmlRuns) __builtin_trap();
}

bool sameShownFormat(const rt::CharFormat& a, const rt::CharFormat& b) {
    return a.font == b.font && a.size == b.size && a.color == b.color && a.bold == b.bold && a.italic == b.italic &&
           a.underline == b.underline && a.url == b.url && a.target == b.target &&
           a.letterSpacing == b.letterSpacing && a.kerning == b.kerning;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view html(reinterpret_cast<const char*>(data), size);
    const rt::CharFormat base;
    rt::text::StyledText first = rt::text::parseHtml(html, base);
    checkRuns(first);
    // Only valid UTF-8 comes back as it went in; the rest becomes replacement characters.
    first.text = rt::encodeUtf8(rt::decodeUtf8(first.text));
    rt::text::StyledText again = rt::text::parseHtml(rt::text::toHtml(first), base);
    checkRuns(again);
    if (again.text != first.text) __builtin_trap();
    std::u32string cps = rt::decodeUtf8(first.text);
    size_t a = 0, b = 0;
    for (size_t i = 0; i < cps.size(); ++i) {
        while (first.runs[a].end <= i)
            ++a;
        while (again.runs[b].end <= i)
            ++b;
        if (cps[i] != U'\r' && !sameShownFormat(first.runs[a].format, again.runs[b].format)) __builtin_trap();
    }
    return 0;
}

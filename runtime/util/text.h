#pragma once
// Text helpers over UTF-8 strings. Positions and counts are in code points, as scripts
// see text. Invalid bytes read as U+FFFD and are never read past.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace rt {

inline constexpr char32_t kReplacementCharacter = 0xFFFD;
inline constexpr std::size_t kNoLimit = static_cast<std::size_t>(-1);

// Decodes the code point at byte `pos` (< s.size()) into *cp and returns the bytes it
// took, at least 1. An invalid sequence gives U+FFFD for its longest valid-looking prefix.
std::size_t decodeUtf8At(std::string_view s, std::size_t pos, char32_t* cp);
std::u32string decodeUtf8(std::string_view s);
// Surrogates and values past U+10FFFF become U+FFFD.
std::string encodeUtf8(std::u32string_view codePoints);
void appendUtf8(std::string& out, char32_t cp);
// The text with each invalid sequence replaced by U+FFFD; well-formed text comes back as is.
std::string toWellFormedUtf8(std::string_view s);
bool isWellFormedUtf8(std::string_view s);

std::size_t codePointCount(std::string_view s);
// Code points [start, start + count), clipped to the text.
std::string substrCodePoints(std::string_view s, std::size_t start, std::size_t count = kNoLimit);
// At most `maxCodePoints` code points: a longer text keeps its start and ends in "…"
// (counted), so that a text from outside shows no more than its place can hold.
std::string cutWithEllipsis(std::string_view s, std::size_t maxCodePoints);
// The code point at an index as text; "" past the end.
std::string charAt(std::string_view s, std::size_t index);
// Code point index of the first match at or after `from`, or -1.
std::ptrdiff_t indexOf(std::string_view s, std::string_view needle, std::size_t from = 0);
// Code point index of the last match starting at or before `from`, or -1.
std::ptrdiff_t lastIndexOf(std::string_view s, std::string_view needle, std::size_t from = kNoLimit);

// Turkish pairs i with İ and ı with I; elsewhere i pairs with I.
enum class CaseRules { Default, Turkish };
// One-to-one mappings for ASCII, Latin-1, Latin Extended-A, basic Greek and Cyrillic.
char32_t toUpperCodePoint(char32_t cp, CaseRules rules = CaseRules::Default);
char32_t toLowerCodePoint(char32_t cp, CaseRules rules = CaseRules::Default);
std::string toUpper(std::string_view s, CaseRules rules = CaseRules::Default);
std::string toLower(std::string_view s, CaseRules rules = CaseRules::Default);

// Script white space: tab to CR, space, NEL, NBSP, the Unicode spaces, line and paragraph
// separators, the ideographic space and the byte order mark.
bool isWhiteSpace(char32_t cp);
std::string trim(std::string_view s);
std::string trimStart(std::string_view s);
std::string trimEnd(std::string_view s);

// An empty separator splits into code points. At most `limit` pieces.
std::vector<std::string> split(std::string_view s, std::string_view sep, std::size_t limit = kNoLimit);
// An empty `from` leaves the text as it is.
std::string replaceAll(std::string_view s, std::string_view from, std::string_view to);
inline bool startsWith(std::string_view s, std::string_view prefix) {
    return s.starts_with(prefix);
}
inline bool endsWith(std::string_view s, std::string_view suffix) {
    return s.ends_with(suffix);
}

// Lenient script number parsing: leading white space, a sign, then as many valid
// characters as there are; NaN when there are none. Radix 0 means 10, or 16 after "0x".
double parseInt(std::string_view s, int radix = 0);
double parseFloat(std::string_view s);
// Script number text: "3", "0.1", "1e+21", "1.5e-7", "NaN", "-Infinity"; the shortest
// form that reads back to the same value.
std::string numberToString(double v);

// application/x-www-form-urlencoded: space as "+", all but letters, digits and "*-._" as %XX.
std::string urlEncode(std::string_view s);
// "+" as space, %XX as its byte; a malformed escape stays as it is.
std::string urlDecode(std::string_view s);
// A URI component: all but letters, digits and "-_.!~*'()" as %XX.
std::string percentEncode(std::string_view s);
std::string percentDecode(std::string_view s);

// The inside of a JSON string literal (no quotes); invalid bytes become U+FFFD.
std::string escapeJson(std::string_view s);

} // namespace rt

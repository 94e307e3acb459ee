/*
 * Text helpers for trimming, searching, cutting, padding, comparing and encoding UTF-8 text, and
 * for taking names out of paths. Where positions or lengths count as characters, a function
 * decodes to code points through u32, works there and encodes back through u8; plain searches stay
 * on the bytes, since a whole UTF-8 character can only match at a character boundary. The
 * functions keep no state apart from two patterns compiled once. The class definition at the end
 * publishes them to scripts and turns null, omitted and non-text arguments into usable values
 * first.
 */
#include "utils/StringUtils.h"

#include "runtime/modules/container.h"
#include "runtime/util/text.h"
#include "utils/CodePage.h"

#include <algorithm>
#include <regex>
#include <vector>

namespace utils {

namespace {

// Line breaks are not in this set, so those inside a text survive trimAll.
bool isBlankForTrimAll(char32_t c) {
    return c == 9 || c == 32 || c == 0xF0D8 || (c >= 0xE7D5 && c <= 0xE7E5);
}

std::u32string u32(std::string_view s) {
    return rt::decodeUtf8(s);
}
std::string u8(const std::u32string& s) {
    return rt::encodeUtf8(s);
}

// Always gives exactly one character, which is why callers may read index 0 unchecked: the first
// of a longer pad, or a space for an empty one.
std::u32string padOf(std::string_view pad) {
    std::u32string p = u32(pad);
    return p.empty() ? std::u32string(U" ") : p.substr(0, 1);
}

std::string lowerIf(std::string_view s, bool caseSensitive) {
    return caseSensitive ? std::string(s) : rt::toLower(s);
}

// ASCII only, so truncate does not treat accented letters or ideographs as parts of a word.
bool isWordChar(char32_t c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

} // namespace

std::string StringUtils::trim(std::string_view s) {
    return rt::trim(s);
}
std::string StringUtils::trimLeft(std::string_view s) {
    return rt::trimStart(s);
}
std::string StringUtils::trimRight(std::string_view s) {
    return rt::trimEnd(s);
}

// The blanks are erased inside the text as well as at its ends: "a b c" becomes "abc".
std::string StringUtils::trimAll(std::string_view s) {
    std::u32string t = u32(trim(s));
    std::erase_if(t, isBlankForTrimAll);
    return u8(t);
}

// Each run of white space, line breaks included, becomes one space. Trimming first means no run is
// left at either end.
std::string StringUtils::removeExtraWhitespace(std::string_view s) {
    std::u32string in = u32(trim(s)), out;
    bool inRun = false;
    for (char32_t c : in) {
        if (rt::isWhiteSpace(c)) {
            if (!inRun) out.push_back(U' ');
            inRun = true;
        } else {
            out.push_back(c);
            inRun = false;
        }
    }
    return u8(out);
}

// At least one digit must follow the optional point: ".5" and "-3.25e4" pass, while "5." and the
// empty text fail.
bool StringUtils::isNumeric(std::string_view s) {
    static const std::regex pattern(R"(^[-+]?\d*\.?\d+([eE][-+]?\d+)?$)");
    return std::regex_match(s.begin(), s.end(), pattern);
}

// An empty part is found in every text.
bool StringUtils::contains(std::string_view s, std::string_view part) {
    return s.find(part) != std::string_view::npos;
}

// The ending is a regular expression, not plain text: "jpg|png" accepts either, and a dot matches
// any character unless escaped. A malformed pattern gives false.
bool StringUtils::endsWith(std::string_view s, std::string_view ending) {
    try {
        // The group ties the end anchor to every alternative; without it "a|b" would accept an "a"
        // anywhere.
        std::regex pattern("(?:" + std::string(ending) + ")$");
        return std::regex_search(s.begin(), s.end(), pattern);
    } catch (const std::regex_error&) {
        return false;
    }
}

int StringUtils::countOf(std::string_view s, std::string_view part, bool caseSensitive) {
    // An empty needle would be found again at the same place and the loop below would never end.
    if (part.empty()) return 0;
    std::string text = lowerIf(s, caseSensitive), needle = lowerIf(part, caseSensitive);
    int n = 0;
    // Resumes after the whole match, so matches never overlap: "aa" is counted twice in "aaaa".
    for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + needle.size()))
        ++n;
    return n;
}

// Without case sensitivity, matches are sought in the lowered text but the kept characters come
// from the original: "AxBX" without "x" gives "AB".
std::string StringUtils::remove(std::string_view s, std::string_view part, bool caseSensitive) {
    if (part.empty()) return std::string(s);
    std::string text = lowerIf(s, caseSensitive), needle = lowerIf(part, caseSensitive);
    if (caseSensitive) return rt::replaceAll(s, part, "");
    // Case folding may change byte lengths; fold per code point and cut the original.
    std::u32string orig = u32(s), low = u32(text), n32 = u32(needle), out;
    // One index serves both the original and the lowered text, so this relies on lowering keeping
    // the number of code points.
    for (size_t i = 0; i < orig.size();) {
        if (low.compare(i, n32.size(), n32) == 0) {
            i += n32.size();
        } else {
            out.push_back(orig[i]);
            ++i;
        }
    }
    return u8(out);
}

// This and the next three cut around the first or last match and drop the part itself. For "a.b.c"
// and a dot they give "b.c", "c", "a" and "a.b". A part that does not occur gives the empty text,
// not the whole one.
std::string StringUtils::afterFirst(std::string_view s, std::string_view part) {
    size_t at = s.find(part);
    return at == std::string_view::npos ? std::string() : std::string(s.substr(at + part.size()));
}
std::string StringUtils::afterLast(std::string_view s, std::string_view part) {
    size_t at = s.rfind(part);
    return at == std::string_view::npos ? std::string() : std::string(s.substr(at + part.size()));
}
std::string StringUtils::beforeFirst(std::string_view s, std::string_view part) {
    size_t at = s.find(part);
    return at == std::string_view::npos ? std::string() : std::string(s.substr(0, at));
}
std::string StringUtils::beforeLast(std::string_view s, std::string_view part) {
    size_t at = s.rfind(part);
    return at == std::string_view::npos ? std::string() : std::string(s.substr(0, at));
}

// The end is sought only after the start mark, so both marks may be the same text. If either is
// absent the result is empty. "[a][b]" with the two brackets gives "a".
std::string StringUtils::between(std::string_view s, std::string_view start, std::string_view end) {
    size_t a = s.find(start);
    if (a == std::string_view::npos) return {};
    a += start.size();
    size_t b = s.find(end, a);
    if (b == std::string_view::npos) return {};
    return std::string(s.substr(a, b - a));
}

// A tag runs from "<" to the next ">", across line breaks too. A "<" that is never closed stays in
// the text.
std::string StringUtils::stripTags(std::string_view s) {
    static const std::regex tag("<[^>]*>");
    return std::regex_replace(std::string(s), tag, "");
}

// Escapes just these four characters; tabs and other control characters go through as they are.
std::string StringUtils::quote(std::string_view s) {
    std::string out = "\"";
    for (char c : s) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\r': out += "\\r"; break;
        case '\n': out += "\\n"; break;
        case '"': out += "\\\""; break;
        default: out += c;
        }
    }
    return out + "\"";
}

// Reverses code points rather than bytes, which keeps multi-byte characters whole.
std::string StringUtils::reverse(std::string_view s) {
    std::u32string t = u32(s);
    std::reverse(t.begin(), t.end());
    return u8(t);
}

// A count of zero or less gives the empty text.
std::string StringUtils::repeat(std::string_view s, int count) {
    std::string out;
    for (int i = 0; i < count; ++i)
        out += s;
    return out;
}

// Width counts code points, and a text already that wide is returned uncut. The comparison is made
// in int so that a negative width does not turn into a huge unsigned one. "ab" to width 5 with pad
// "*-" gives "ab***".
std::string StringUtils::ljust(std::string_view s, int width, std::string_view pad) {
    std::u32string t = u32(s);
    if (int(t.size()) < width) t.append(size_t(width) - t.size(), padOf(pad)[0]);
    return u8(t);
}

std::string StringUtils::rjust(std::string_view s, int width, std::string_view pad) {
    std::u32string t = u32(s);
    if (int(t.size()) < width) t.insert(0, size_t(width) - t.size(), padOf(pad)[0]);
    return u8(t);
}

std::string StringUtils::center(std::string_view s, int width, std::string_view pad) {
    std::u32string t = u32(s);
    // Returning here also keeps the subtraction below from wrapping.
    if (int(t.size()) >= width) return std::string(s);
    size_t n = size_t(width) - t.size();
    char32_t p = padOf(pad)[0];
    std::u32string out(n / 2, p);
    out += t;
    // An odd remainder goes to the right: "ab" centred in 5 with "*" has one before and two after.
    out.append(n / 2 + n % 2, p);
    return u8(out);
}

// Unlike rjust, adds the whole pad each time, so the result can pass the length: "7" padded with
// "ab" to 4 becomes "abab7", five characters.
std::string StringUtils::padLeft(std::string_view s, std::string_view pad, int length) {
    // An empty pad would never lengthen the text, and the loop would not end.
    if (pad.empty()) return std::string(s);
    std::string out(s);
    while (int(rt::codePointCount(out)) < length)
        out.insert(0, pad);
    return out;
}

std::string StringUtils::padRight(std::string_view s, std::string_view pad, int length) {
    if (pad.empty()) return std::string(s);
    std::string out(s);
    while (int(rt::codePointCount(out)) < length)
        out += pad;
    return out;
}

// The length includes the suffix. "hello world" cut to 10 with "..." has room for 7 characters,
// "hello w"; the broken word and the blank go, leaving "hello...". A single word longer than the
// room leaves just the suffix.
std::string StringUtils::truncate(std::string_view s, int length, std::string_view suffix) {
    std::u32string t = u32(s);
    // Zero stands for the text's own length, so a non-empty suffix still takes its room from the
    // text.
    if (length == 0) length = int(t.size());
    const int limit = length - int(rt::codePointCount(suffix));
    if (int(t.size()) <= limit) return std::string(s);
    // When the suffix alone exceeds the length it is returned whole, and the cut below never sees
    // a negative limit.
    if (limit < 0) return std::string(suffix);
    std::u32string cut = t.substr(0, size_t(limit));
    // The text is longer than the limit by now, so this index exists. A blank here means the cut
    // already falls at the end of a word.
    if (!rt::isWhiteSpace(t[size_t(limit)])) {
        // Never end in half a word: drop the trailing word, or failing that trailing blanks.
        size_t end = cut.size();
        while (end > 0 && isWordChar(cut[end - 1]))
            --end;
        if (end == cut.size())
            while (end > 0 && rt::isWhiteSpace(cut[end - 1]))
                --end;
        cut.resize(end);
    }
    while (!cut.empty() && rt::isWhiteSpace(cut.back()))
        cut.pop_back();
    return u8(cut) + std::string(suffix);
}

// Measures in columns, with ideographs counting two. The character that reaches the width is kept,
// so two ideographs cut to width 3 both stay and fill 4. A width of zero or less still keeps the
// first character.
std::string StringUtils::substr(std::string_view s, int width) {
    std::u32string t = u32(s);
    int count = 0;
    for (size_t i = 0; i < t.size(); ++i) {
        count += (t[i] >= 0x4E00 && t[i] <= 0x9FA5) ? 2 : 1;
        if (count >= width) return u8(t.substr(0, i + 1));
    }
    return std::string(s);
}

int StringUtils::checkStringLength(std::string_view s) {
    return int(CodePage::byteLength(s));
}

// Counts the fewest insertions, deletions and replacements that turn one text into the other, with
// a single row of the usual table. "cat" and "cut" are 1 apart.
int StringUtils::editDistance(std::string_view a, std::string_view b) {
    std::u32string x = u32(a), y = u32(b);
    std::vector<int> row(y.size() + 1);
    for (size_t j = 0; j <= y.size(); ++j)
        row[j] = int(j);
    for (size_t i = 1; i <= x.size(); ++i) {
        int diagonal = row[0];
        row[0] = int(i);
        for (size_t j = 1; j <= y.size(); ++j) {
            // Before it is overwritten, this cell still belongs to the previous row; the next
            // column needs it as its diagonal.
            int above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (x[i - 1] == y[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[y.size()];
}

// The distance is never more than the longer length, so the result lies between 0 and 1: "cat" and
// "cut" give 1 - 1/3. Two empty texts count as equal, which also avoids dividing by zero.
double StringUtils::similarity(std::string_view a, std::string_view b) {
    size_t longer = std::max(rt::codePointCount(a), rt::codePointCount(b));
    if (longer == 0) return 1;
    return 1 - double(editDistance(a, b)) / double(longer);
}

// Encodes the low byte of each code point, not the UTF-8 bytes, so characters above 0xFF cannot be
// recovered from the result.
std::string StringUtils::base64Encode(std::string_view s) {
    std::vector<uint8_t> bytes;
    for (char32_t c : u32(s))
        bytes.push_back(uint8_t(c & 0xFF));
    std::string out;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        uint32_t n = uint32_t(bytes[i]) << 16;
        if (i + 1 < bytes.size()) n |= uint32_t(bytes[i + 1]) << 8;
        if (i + 2 < bytes.size()) n |= bytes[i + 2];
        out += BASE64[(n >> 18) & 63];
        out += BASE64[(n >> 12) & 63];
        // Equals signs fill the last group: one leftover byte gives two symbols and two signs, two
        // bytes give three and one.
        out += i + 1 < bytes.size() ? BASE64[(n >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? BASE64[n & 63] : '=';
    }
    return out;
}

// Gives the folder that directly holds the file: "a/b/c.png" and "b/c.png" both give "b".
std::string StringUtils::substrLastFolder(std::string_view path) {
    size_t last = path.rfind('/');
    // A slash at the very start has no folder before it, and stepping back from it would wrap.
    if (last == std::string_view::npos || last == 0) return {};
    size_t before = path.rfind('/', last - 1);
    size_t start = before == std::string_view::npos ? 0 : before + 1;
    return std::string(path.substr(start, last - start));
}

namespace {
// Takes the last path segment up to the last occurrence of the extension, or all of it if the
// extension is absent. Whatever follows the extension is dropped, and slashes there are ignored:
// "ui/main.vmod?p=a/b" gives "main".
std::string nameBefore(std::string_view path, std::string_view extension) {
    size_t ext = path.rfind(extension);
    if (ext == std::string_view::npos) ext = path.size();
    size_t slash = path.rfind('/', ext == 0 ? 0 : ext - 1);
    size_t start = slash == std::string_view::npos ? 0 : slash + 1;
    return std::string(path.substr(start, ext - start));
}
} // namespace

std::string StringUtils::substrModuleName(std::string_view path) {
    return nameBefore(path, rt::kModuleExtension);
}

// Adding 1 skips the extension's leading dot, so that constant has to stay a C string beginning
// with one. A path with the plain extension does not match and keeps it in the name.
std::string StringUtils::substrPackedModuleName(std::string_view path) {
    // ".vmod" becomes ".bvmod".
    std::string packed = std::string(".b") + (rt::kModuleExtension + 1);
    return nameBefore(path, packed);
}

namespace {
// By name an absent text counts as the empty text.
std::string textOf(const rt::Value& v) {
    return v.isNullish() ? std::string() : v.toString();
}
// Only an omitted argument takes the fallback; an explicit null is converted like any other value.
bool flagOr(const rt::Value& v, bool fallback) {
    return v.isUndefined() ? fallback : v.toBool();
}
std::string padOf(const rt::Value& v) {
    return v.isUndefined() ? std::string(" ") : textOf(v);
}
using V = const rt::Value&;
} // namespace

// Arguments arrive as raw values so that null and omitted ones can be told apart. The null tests
// in contains and beginsWith matter for an empty part, which would otherwise be found in the empty
// text that null turns into.
VORNA_DEFINE_CLASS(StringUtils, "com.brelwick.utils.StringUtils") {
    cls.staticMember("BASE64", BASE64)
        .staticMethod("trim", +[](V s) { return trim(textOf(s)); })
        .staticMethod("trimLeft", +[](V s) { return trimLeft(textOf(s)); })
        .staticMethod("trimRight", +[](V s) { return trimRight(textOf(s)); })
        .staticMethod("trimAll", +[](V s) { return trimAll(textOf(s)); })
        .staticMethod("removeExtraWhitespace", +[](V s) { return removeExtraWhitespace(textOf(s)); })
        .staticMethod("isEmpty", +[](V s) { return isEmpty(textOf(s)); })
        .staticMethod("isNullOrEmpty", +[](V s) { return isNullOrEmpty(textOf(s)); })
        .staticMethod("hasText", +[](V s) { return hasText(textOf(s)); })
        .staticMethod("isNumeric", +[](V s) { return isNumeric(textOf(s)); })
        .staticMethod("converBoolean", +[](V s) { return converBoolean(textOf(s)); })
        .staticMethod("contains", +[](V s, V p) { return !s.isNullish() && contains(textOf(s), textOf(p)); })
        .staticMethod("beginsWith", +[](V s, V p) { return !s.isNullish() && beginsWith(textOf(s), textOf(p)); })
        .staticMethod("endsWith", +[](V s, V e) { return endsWith(textOf(s), textOf(e)); })
        .staticMethod("countOf", +[](V s, V p, V c) { return countOf(textOf(s), textOf(p), flagOr(c, true)); })
        .staticMethod("remove", +[](V s, V p, V c) { return remove(textOf(s), textOf(p), flagOr(c, true)); })
        .staticMethod("afterFirst", +[](V s, V p) { return afterFirst(textOf(s), textOf(p)); })
        .staticMethod("afterLast", +[](V s, V p) { return afterLast(textOf(s), textOf(p)); })
        .staticMethod("beforeFirst", +[](V s, V p) { return beforeFirst(textOf(s), textOf(p)); })
        .staticMethod("beforeLast", +[](V s, V p) { return beforeLast(textOf(s), textOf(p)); })
        .staticMethod("between", +[](V s, V a, V b) { return between(textOf(s), textOf(a), textOf(b)); })
        .staticMethod("stripTags", +[](V s) { return stripTags(textOf(s)); })
        .staticMethod("quote", +[](V s) { return quote(textOf(s)); })
        .staticMethod("reverse", +[](V s) { return reverse(textOf(s)); })
        .staticMethod("repeat", +[](V s, V n) { return repeat(textOf(s), n.isUndefined() ? 1 : n.toInt()); })
        .staticMethod("ljust", +[](V s, int w, V pad) { return ljust(textOf(s), w, padOf(pad)); })
        .staticMethod("rjust", +[](V s, int w, V pad) { return rjust(textOf(s), w, padOf(pad)); })
        .staticMethod("center", +[](V s, int w, V pad) { return center(textOf(s), w, padOf(pad)); })
        .staticMethod("padLeft", +[](V s, V pad, int n) { return padLeft(textOf(s), textOf(pad), n); })
        .staticMethod("padRight", +[](V s, V pad, int n) { return padRight(textOf(s), textOf(pad), n); })
        .staticMethod("truncate", +[](V s, int n, V suffix) {
            // An omitted suffix means three dots, whereas null means none.
            return truncate(textOf(s), n, suffix.isUndefined() ? "..." : textOf(suffix));
        })
        .staticMethod("substr", +[](V s, int w) { return substr(textOf(s), w); })
        .staticMethod("checkStringLength", +[](V s) { return checkStringLength(textOf(s)); })
        .staticMethod("editDistance", +[](V a, V b) { return editDistance(textOf(a), textOf(b)); })
        .staticMethod("similarity", +[](V a, V b) { return similarity(textOf(a), textOf(b)); })
        .staticMethod("base64Encode", +[](V s) { return base64Encode(textOf(s)); })
        .staticMethod("substrLastFolder", +[](V s) { return substrLastFolder(textOf(s)); })
        .staticMethod("substrModuleName", +[](V s) { return substrModuleName(textOf(s)); })
        .staticMethod("substrPackedModuleName", +[](V s) { return substrPackedModuleName(textOf(s)); });
}

} // namespace utils

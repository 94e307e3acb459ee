#include "runtime/util/text.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace rt {

namespace {

bool inRange(unsigned char c, unsigned char lo, unsigned char hi) {
    return c >= lo && c <= hi;
}

// Byte offset of code point `index`, or s.size() when the text is shorter.
std::size_t byteOffsetOf(std::string_view s, std::size_t index) {
    std::size_t pos = 0;
    char32_t cp;
    // Running out of text ends the walk early, so an index such as kNoLimit costs no more than the
    // length of the text.
    while (index > 0 && pos < s.size()) {
        pos += decodeUtf8At(s, pos, &cp);
        --index;
    }
    return pos;
}

// Returns -1 for a character that is not a hex digit, which callers test before using the value.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The 99 is above the largest radix, 36, so a caller's "less than radix" test also rejects
// characters that are no digits.
int digitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'z') return c - 'a' + 10;
    if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
    return 99;
}

// Returns a byte offset, not a count of code points, so the result can go straight to substr.
std::size_t skipWhiteSpace(std::string_view s) {
    std::size_t pos = 0;
    while (pos < s.size()) {
        char32_t cp;
        std::size_t n = decodeUtf8At(s, pos, &cp);
        if (!isWhiteSpace(cp)) break;
        pos += n;
    }
    return pos;
}

// Works on bytes rather than code points: each byte of a multi-byte character gets its own escape,
// so é (C3 A9) becomes %C3%A9.
std::string encodeKeeping(std::string_view s, std::string_view keep, bool spaceAsPlus) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(s.size());
    for (char ch : s) {
        // The unsigned value is needed for the shift and table lookups below, as plain char may be
        // negative.
        auto c = static_cast<unsigned char>(ch);
        bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (alnum || (c < 0x80 && keep.find(ch) != std::string_view::npos)) {
            out += ch;
        } else if (c == ' ' && spaceAsPlus) {
            out += '+';
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

// Decoded bytes are not checked as UTF-8, so the result can be malformed text.
std::string decodePercent(std::string_view s, bool plusAsSpace) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        // Both hex digits must lie inside the text. In "100%" or "%4" the percent sign falls
        // through and is copied.
        if (c == '%' && i + 2 < s.size()) {
            int hi = hexValue(s[i + 1]), lo = hexValue(s[i + 2]);
            if (hi >= 0 && lo >= 0) {
                // Written directly, so an escaped plus (%2B) stays a plus even when plusAsSpace is
                // set.
                out += static_cast<char>(hi * 16 + lo);
                i += 2;
                continue;
            }
        }
        out += (c == '+' && plusAsSpace) ? ' ' : c;
    }
    return out;
}

} // namespace

// The lead byte fixes the length and the range of the second byte; each later byte then adds six
// bits. *cp holds U+FFFD from the start, so an early return reports an invalid sequence without
// further work.
std::size_t decodeUtf8At(std::string_view s, std::size_t pos, char32_t* cp) {
    *cp = kReplacementCharacter;
    if (pos >= s.size()) return 1;
    auto b0 = static_cast<unsigned char>(s[pos]);
    if (b0 < 0x80) {
        *cp = b0;
        return 1;
    }
    std::size_t len;
    unsigned char lo = 0x80, hi = 0xBF; // allowed range of the second byte
    char32_t value;
    // C0 and C1 are left out because they could only start overlong forms of ASCII.
    if (inRange(b0, 0xC2, 0xDF)) {
        len = 2;
        value = b0 & 0x1F;
    } else if (inRange(b0, 0xE0, 0xEF)) {
        len = 3;
        value = b0 & 0x0F;
        if (b0 == 0xE0)
            lo = 0xA0; // overlong
        else if (b0 == 0xED)
            hi = 0x9F; // surrogates
    } else if (inRange(b0, 0xF0, 0xF4)) {
        len = 4;
        value = b0 & 0x07;
        if (b0 == 0xF0)
            lo = 0x90; // overlong
        else if (b0 == 0xF4)
            hi = 0x8F; // past U+10FFFF
    } else {
        // A stray continuation byte or a lead byte that UTF-8 never uses is skipped alone.
        return 1;
    }
    for (std::size_t i = 1; i < len; ++i) {
        // Text that ends inside a sequence consumes just the bytes that are there.
        if (pos + i >= s.size()) return i;
        auto b = static_cast<unsigned char>(s[pos + i]);
        // The offending byte is not consumed, since it may start a character of its own: E2 82 41
        // gives U+FFFD for two bytes, and then "A".
        if (i == 1 ? !inRange(b, lo, hi) : !inRange(b, 0x80, 0xBF)) return i;
        // For E2 82 AC the value goes 0x2, 0x82, 0x20AC, the euro sign.
        value = (value << 6) | (b & 0x3F);
    }
    *cp = value;
    return len;
}

std::u32string decodeUtf8(std::string_view s) {
    std::u32string out;
    // A code point takes at least one byte, so the byte count is an upper bound.
    out.reserve(s.size());
    for (std::size_t pos = 0; pos < s.size();) {
        char32_t cp;
        pos += decodeUtf8At(s, pos, &cp);
        out += cp;
    }
    return out;
}

void appendUtf8(std::string& out, char32_t cp) {
    // UTF-8 has no form for these values; replacing them first keeps the output well formed.
    if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) cp = kReplacementCharacter;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        // U+00E9 splits into 3 and 0x29, giving C3 A9. The longer forms below work the same way
        // with more groups of six bits.
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Copies valid stretches in one go and breaks off just where a sequence must be replaced. For 61
// FF 62 it appends "a", U+FFFD and, after the loop, "b".
std::string toWellFormedUtf8(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    std::size_t copied = 0; // bytes of s already in out
    for (std::size_t pos = 0; pos < s.size();) {
        if (static_cast<unsigned char>(s[pos]) < 0x80) {
            ++pos;
            continue;
        }
        char32_t cp;
        std::size_t n = decodeUtf8At(s, pos, &cp);
        // U+FFFD may also be properly encoded in the text. Comparing the bytes tells that case
        // from a decoding failure.
        if (cp == kReplacementCharacter && s.substr(pos, n) != "\xEF\xBF\xBD") {
            out.append(s.substr(copied, pos - copied));
            appendUtf8(out, kReplacementCharacter);
            copied = pos + n;
        }
        pos += n;
    }
    out.append(s.substr(copied));
    return out;
}

bool isWellFormedUtf8(std::string_view s) {
    // The same rules as decodeUtf8At, without decoding: big files are checked on every read.
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const std::size_t n = s.size();
    std::size_t i = 0;
    while (i < n) {
        // Tests eight bytes at once while that many remain; the last few go one at a time.
        if (i + 8 <= n) {
            std::uint64_t word;
            // memcpy reads the word at any alignment. Byte order does not matter, because the mask
            // is the same for all eight bytes.
            std::memcpy(&word, p + i, 8);
            // A set top bit marks a non-ASCII byte. The word is then not skipped, and the code
            // below takes one character before trying a full word again.
            if ((word & 0x8080808080808080ULL) == 0) {
                i += 8;
                continue;
            }
        }
        unsigned char c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        std::size_t len;
        unsigned char lo = 0x80, hi = 0xBF;
        if (inRange(c, 0xC2, 0xDF)) {
            len = 2;
        } else if (inRange(c, 0xE0, 0xEF)) {
            len = 3;
            if (c == 0xE0) lo = 0xA0;
            else if (c == 0xED) hi = 0x9F;
        } else if (inRange(c, 0xF0, 0xF4)) {
            len = 4;
            if (c == 0xF0) lo = 0x90;
            else if (c == 0xF4) hi = 0x8F;
        } else {
            return false;
        }
        // The length test comes first so that the continuation bytes read here and below lie
        // inside the text.
        if (i + len > n || !inRange(p[i + 1], lo, hi)) return false;
        for (std::size_t k = 2; k < len; ++k)
            if (!inRange(p[i + k], 0x80, 0xBF)) return false;
        i += len;
    }
    return true;
}

std::string encodeUtf8(std::u32string_view codePoints) {
    std::string out;
    out.reserve(codePoints.size());
    for (char32_t cp : codePoints)
        appendUtf8(out, cp);
    return out;
}

// An invalid sequence counts as one code point, which matches the positions in decodeUtf8.
std::size_t codePointCount(std::string_view s) {
    std::size_t n = 0;
    char32_t cp;
    for (std::size_t pos = 0; pos < s.size(); ++n)
        pos += decodeUtf8At(s, pos, &cp);
    return n;
}

std::string cutWithEllipsis(std::string_view s, std::size_t maxCodePoints) {
    // Only the start is walked, however long the text.
    std::size_t b = 0, n = 0;
    while (b < s.size() && n < maxCodePoints) {
        char32_t cp;
        b += decodeUtf8At(s, b, &cp);
        ++n;
    }
    if (b >= s.size()) return std::string(s);
    if (maxCodePoints == 0) return {};
    return substrCodePoints(s.substr(0, b), 0, maxCodePoints - 1) + "\u2026";
}

std::string substrCodePoints(std::string_view s, std::size_t start, std::size_t count) {
    std::size_t from = byteOffsetOf(s, start);
    // The second walk starts at from, so count is measured from there and start + count is never
    // computed and cannot overflow.
    std::size_t to = from + byteOffsetOf(s.substr(from), count);
    return std::string(s.substr(from, to - from));
}

std::string charAt(std::string_view s, std::size_t index) {
    return substrCodePoints(s, index, 1);
}

std::ptrdiff_t indexOf(std::string_view s, std::string_view needle, std::size_t from) {
    // Both texts are decoded so that the match position is already a code point index. Invalid
    // sequences become U+FFFD here, so different bad bytes match each other.
    std::u32string hay = decodeUtf8(s), pin = decodeUtf8(needle);
    // Clamping from means an empty needle is found at the end of the text instead of giving -1.
    std::size_t at = hay.find(pin, std::min(from, hay.size()));
    return at == std::u32string::npos ? -1 : static_cast<std::ptrdiff_t>(at);
}

std::ptrdiff_t lastIndexOf(std::string_view s, std::string_view needle, std::size_t from) {
    std::u32string hay = decodeUtf8(s), pin = decodeUtf8(needle);
    // rfind accepts a start beyond the end, so kNoLimit needs no clamping.
    std::size_t at = hay.rfind(pin, from);
    return at == std::u32string::npos ? -1 : static_cast<std::ptrdiff_t>(at);
}

// Handles the single exceptions and the ranges with a fixed distance between cases; a code point
// outside them comes back unchanged. That includes ß (U+00DF), whose capital form would take two
// letters.
char32_t toUpperCodePoint(char32_t c, CaseRules rules) {
    if (c < 0x80) {
        if (c == 'i' && rules == CaseRules::Turkish) return 0x130;
        return (c >= 'a' && c <= 'z') ? c - 0x20 : c;
    }
    // The micro sign has its capital in the Greek block, not at a fixed distance in Latin-1.
    if (c == 0xB5) return 0x39C;
    // 0xF7 is the division sign, which sits among the letters but has no case.
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 0x20;
    if (c == 0xFF) return 0x178;
    if (c == 0x131) return 'I';
    if (c == 0x17F) return 'S';
    // Capitals are even here and small letters follow them, so U+0101 becomes U+0100. The gaps
    // leave out U+0130 and U+0131, which pair with ASCII letters, and U+0138 and U+0149, which
    // have no partner.
    if ((c >= 0x100 && c <= 0x12F) || (c >= 0x132 && c <= 0x137) || (c >= 0x14A && c <= 0x177))
        return (c & 1) ? c - 1 : c;
    // In these stretches the capital is the odd one: U+013A becomes U+0139.
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return (c & 1) ? c : c - 1;
    // Final sigma shares its capital with ordinary sigma, so lowering that capital again gives
    // U+03C3, not U+03C2.
    if (c == 0x3C2) return 0x3A3;
    if (c >= 0x3B1 && c <= 0x3C9) return c - 0x20;
    if (c >= 0x430 && c <= 0x44F) return c - 0x20;
    if (c >= 0x450 && c <= 0x45F) return c - 0x50;
    return c;
}

// Mirrors toUpperCodePoint but is not its exact inverse: U+017F raises to S, and S lowers to an
// ordinary s.
char32_t toLowerCodePoint(char32_t c, CaseRules rules) {
    if (c < 0x80) {
        if (c == 'I' && rules == CaseRules::Turkish) return 0x131;
        return (c >= 'A' && c <= 'Z') ? c + 0x20 : c;
    }
    // 0xD7 is the multiplication sign and has no case.
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 0x20;
    if (c == 0x178) return 0xFF;
    if (c == 0x130) return 'i';
    if ((c >= 0x100 && c <= 0x12F) || (c >= 0x132 && c <= 0x137) || (c >= 0x14A && c <= 0x177))
        return (c & 1) ? c : c + 1;
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return (c & 1) ? c + 1 : c;
    // U+03A2 is an unassigned gap in the Greek capitals, opposite final sigma.
    if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) return c + 0x20;
    if (c >= 0x410 && c <= 0x42F) return c + 0x20;
    if (c >= 0x400 && c <= 0x40F) return c + 0x50;
    return c;
}

namespace {
// Maps the ASCII letters in one step each and leaves the ASCII bytes that do not move;
// returns where the first byte that needs the full decoder is (the size when none).
template <typename AsciiMap> std::size_t mapAsciiPrefix(std::string_view s, std::string& out, AsciiMap map) {
    // Sized up front so that the loop can store by index; the resize at the end cuts it to the
    // part that was mapped.
    out.resize(s.size());
    std::size_t pos = 0;
    for (; pos < s.size(); ++pos) {
        auto c = static_cast<unsigned char>(s[pos]);
        // The map may return -1 for an ASCII byte too, which hands that byte and the rest to the
        // caller.
        int mapped = c < 0x80 ? map(c) : -1;
        if (mapped < 0) break;
        out[pos] = static_cast<char>(mapped);
    }
    out.resize(pos);
    return pos;
}

// Continues from byte from, with out already holding the result for the bytes before it. The two
// must agree, or text is lost or repeated.
template <typename Map> std::string mapCase(std::string_view s, Map map, std::size_t from = 0, std::string out = {}) {
    out.reserve(s.size());
    for (std::size_t pos = from; pos < s.size();) {
        char32_t cp;
        std::size_t n = decodeUtf8At(s, pos, &cp);
        char32_t mapped = map(cp);
        // Unchanged code points keep their bytes, invalid ones included.
        if (mapped == cp)
            out.append(s.substr(pos, n));
        else
            appendUtf8(out, mapped);
        pos += n;
    }
    return out;
}
} // namespace

std::string toUpper(std::string_view s, CaseRules rules) {
    // Goes through the decoder from the first byte, without the ASCII shortcut that toLower has.
    return mapCase(s, [rules](char32_t c) { return toUpperCodePoint(c, rules); });
}

std::string toLower(std::string_view s, CaseRules rules) {
    // Addresses and keys are nearly always ASCII: those bytes skip the decoder. A Turkish
    // capital I leaves ASCII, so it goes to the full path.
    std::string out;
    std::size_t pos = mapAsciiPrefix(s, out, [rules](unsigned char c) -> int {
        if (c == 'I' && rules == CaseRules::Turkish) return -1;
        return (c >= 'A' && c <= 'Z') ? c + 0x20 : c;
    });
    if (pos == s.size()) return out;
    // For "ABÇ" the prefix step leaves "ab" in out and pos at 2, so only the last letter is
    // decoded.
    return mapCase(s, [rules](char32_t c) { return toLowerCodePoint(c, rules); }, pos, std::move(out));
}

bool isWhiteSpace(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000 || c == 0xFEFF;
}

std::string trimStart(std::string_view s) {
    return std::string(s.substr(skipWhiteSpace(s)));
}

// Scans forward, since code points vary in length and the decoder runs in one direction. For text
// of white space alone end stays 0 and the result is empty.
std::string trimEnd(std::string_view s) {
    std::size_t end = 0; // just past the last code point that is not white space
    for (std::size_t pos = 0; pos < s.size();) {
        char32_t cp;
        pos += decodeUtf8At(s, pos, &cp);
        if (!isWhiteSpace(cp)) end = pos;
    }
    return std::string(s.substr(0, end));
}

std::string trim(std::string_view s) {
    // The view is cut at the front first, so the text is copied once, by trimEnd.
    return trimEnd(s.substr(skipWhiteSpace(s)));
}

// Pieces past the limit are dropped, not joined to the last one: "a,b,c" with limit 2 gives "a"
// and "b".
std::vector<std::string> split(std::string_view s, std::string_view sep, std::size_t limit) {
    std::vector<std::string> out;
    if (limit == 0) return out;
    // Handled apart because find would match an empty separator at start forever. Empty text gives
    // no pieces here, but one empty piece with a real separator.
    if (sep.empty()) {
        for (std::size_t pos = 0; pos < s.size() && out.size() < limit;) {
            char32_t cp;
            std::size_t n = decodeUtf8At(s, pos, &cp);
            out.emplace_back(s.substr(pos, n));
            pos += n;
        }
        return out;
    }
    std::size_t start = 0;
    for (;;) {
        // A byte search is enough because no positions are reported.
        std::size_t at = s.find(sep, start);
        if (at == std::string_view::npos) break;
        out.emplace_back(s.substr(start, at - start));
        if (out.size() == limit) return out;
        start = at + sep.size();
    }
    // Also runs when the text ends with the separator, which adds an empty last piece.
    out.emplace_back(s.substr(start));
    return out;
}

std::string replaceAll(std::string_view s, std::string_view from, std::string_view to) {
    if (from.empty()) return std::string(s);
    std::string out;
    out.reserve(s.size());
    std::size_t start = 0;
    // The search resumes after the match in the source, so inserted text is not searched again and
    // matches do not overlap: "aaa" with "aa" replaced by "b" gives "ba".
    for (std::size_t at; (at = s.find(from, start)) != std::string_view::npos; start = at + from.size()) {
        out.append(s.substr(start, at - start));
        out.append(to);
    }
    out.append(s.substr(start));
    return out;
}

// Reads the sign and prefix, finds the run of valid digits and then converts it. Text after the
// digits is ignored, so "12px" gives 12.
double parseInt(std::string_view s, int radix) {
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    std::size_t pos = skipWhiteSpace(s);
    bool negative = false;
    if (pos < s.size() && (s[pos] == '+' || s[pos] == '-')) negative = s[pos++] == '-';
    // Looked for after the sign, so "-0x10" gives -16.
    bool hexPrefix = pos + 1 < s.size() && s[pos] == '0' && (s[pos + 1] == 'x' || s[pos + 1] == 'X');
    if (radix == 0) {
        radix = hexPrefix ? 16 : 10;
    } else if (radix < 2 || radix > 36) {
        return kNaN;
    }
    // With an explicit radix of 10 the prefix is not skipped: "0x1F" stops at the x and gives 0.
    if (radix == 16 && hexPrefix) pos += 2;
    std::size_t start = pos;
    while (pos < s.size() && digitValue(s[pos]) < radix)
        ++pos;
    // Also covers a bare "0x", whose digits are missing once the prefix is skipped.
    if (pos == start) return kNaN;
    double value = 0;
    if (radix == 10) {
        // Correctly rounded, however many digits.
        std::from_chars(s.data() + start, s.data() + pos, value);
        // from_chars leaves value at 0 when the number is too large. Looking for a non-zero digit
        // tells that case from a real zero.
        if (!std::isfinite(value) || value == 0) {
            bool allZero = s.substr(start, pos - start).find_first_not_of('0') == std::string_view::npos;
            value = allZero ? 0.0 : std::numeric_limits<double>::infinity();
        }
    } else {
        // For "ff" in radix 16 the value goes 15, then 15 * 16 + 15 = 255.
        for (std::size_t i = start; i < pos; ++i)
            value = value * radix + digitValue(s[i]);
    }
    // The sign is applied last, so "-0" gives negative zero.
    return negative ? -value : value;
}

// Finds the end of the number by hand, gathering what is needed to tell overflow from underflow,
// and leaves the conversion itself to from_chars.
double parseFloat(std::string_view s) {
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    constexpr double kInf = std::numeric_limits<double>::infinity();
    std::size_t pos = skipWhiteSpace(s);
    bool negative = false;
    if (pos < s.size() && (s[pos] == '+' || s[pos] == '-')) negative = s[pos++] == '-';
    if (s.substr(pos).starts_with("Infinity")) return negative ? -kInf : kInf;
    auto isDigit = [&](std::size_t i) { return i < s.size() && s[i] >= '0' && s[i] <= '9'; };
    std::size_t start = pos;
    std::size_t intDigits = 0, leadingFracZeros = 0;
    bool significant = false;
    // Leading zeros are not counted, because intDigits has to reflect the size of the number.
    for (; isDigit(pos); ++pos)
        if (significant || s[pos] != '0') {
            significant = true;
            ++intDigits;
        }
    std::size_t mantissaDigits = pos - start;
    if (pos < s.size() && s[pos] == '.') {
        ++pos;
        // Zeros directly after the point are counted until a significant digit appears: 0.005 has
        // two.
        for (; isDigit(pos); ++pos, ++mantissaDigits)
            if (!significant) {
                if (s[pos] == '0')
                    ++leadingFracZeros;
                else
                    significant = true;
            }
    }
    // A lone "." or sign has no digits; ".5" and "5." each have one and pass.
    if (mantissaDigits == 0) return kNaN;
    long exponent = 0;
    if (pos < s.size() && (s[pos] == 'e' || s[pos] == 'E')) {
        // A separate position is used so that an "e" without digits is left out of the number:
        // "2em" reads as 2.
        std::size_t e = pos + 1;
        bool expNegative = false;
        if (e < s.size() && (s[e] == '+' || s[e] == '-')) expNegative = s[e++] == '-';
        if (isDigit(e)) {
            for (; isDigit(e); ++e)
                exponent = std::min(exponent * 10 + (s[e] - '0'), 100000L);
            if (expNegative) exponent = -exponent;
            pos = e;
        }
    }
    double value = 0;
    auto [end, ec] = std::from_chars(s.data() + start, s.data() + pos, value);
    // Zero whatever the exponent says, so "0e999" does not reach the range check.
    if (!significant) {
        value = 0;
    } else if (ec == std::errc::result_out_of_range || end != s.data() + pos) {
        // Out of range either way: the decimal magnitude tells which way.
        long magnitude = intDigits > 0 ? static_cast<long>(intDigits) - 1 + exponent
                                       : exponent - static_cast<long>(leadingFracZeros) - 1;
        // "1e400" has magnitude 400 and gives infinity; "0.001e-400" has -400 - 2 - 1 = -403 and
        // gives 0.
        value = magnitude > 0 ? kInf : 0.0;
    }
    return negative ? -value : value;
}

// Takes the shortest digits and exponent from to_chars, then places the decimal point itself,
// because scripts switch to exponent form at different limits than to_chars.
std::string numberToString(double v) {
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v < 0 ? "-Infinity" : "Infinity";
    // Negative zero also ends here and loses its sign.
    if (v == 0) return "0";
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
    std::string_view sci(buf, static_cast<std::size_t>(end - buf));
    std::string out;
    if (sci.front() == '-') {
        out += '-';
        sci.remove_prefix(1);
    }
    std::size_t ePos = sci.find('e');
    std::string digits;
    for (char c : sci.substr(0, ePos))
        if (c != '.') digits += c;
    int exp10 = 0;
    std::string_view expText = sci.substr(ePos + 1);
    // from_chars accepts a minus but not a plus.
    if (expText.front() == '+') expText.remove_prefix(1);
    std::from_chars(expText.data(), expText.data() + expText.size(), exp10);
    const int k = static_cast<int>(digits.size());
    const int n = exp10 + 1; // value = 0.digits × 10^n
    // A whole number: 150 has digits 15 and n = 3, so one zero is added.
    if (k <= n && n <= 21) {
        out += digits;
        out.append(static_cast<std::size_t>(n - k), '0');
    } else if (0 < n && n <= 21) {
        // The point falls inside the digits: 1.5 has digits 15 and n = 1.
        out += digits.substr(0, static_cast<std::size_t>(n));
        out += '.';
        out += digits.substr(static_cast<std::size_t>(n));
    } else if (-6 < n && n <= 0) {
        // Small values down to 0.000001 are written out: 0.05 has n = -1, so one zero goes between
        // "0." and the 5.
        out += "0.";
        out.append(static_cast<std::size_t>(-n), '0');
        out += digits;
    } else {
        // The first digit stands before the point, so the exponent shown is n - 1: 1e21 has n = 22
        // and gives "1e+21".
        out += digits[0];
        if (k > 1) {
            out += '.';
            out += digits.substr(1);
        }
        out += 'e';
        out += n - 1 >= 0 ? '+' : '-';
        out += std::to_string(std::abs(n - 1));
    }
    return out;
}

std::string urlEncode(std::string_view s) {
    return encodeKeeping(s, "*-._", true);
}
std::string urlDecode(std::string_view s) {
    return decodePercent(s, true);
}
std::string percentEncode(std::string_view s) {
    // A space becomes %20 here, and a plus is escaped too.
    return encodeKeeping(s, "-_.!~*'()", false);
}
std::string percentDecode(std::string_view s) {
    return decodePercent(s, false);
}

// Decoding before escaping makes the output well formed even when the input is not.
std::string escapeJson(std::string_view s) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(s.size() + 8);
    for (std::size_t pos = 0; pos < s.size();) {
        char32_t cp;
        pos += decodeUtf8At(s, pos, &cp);
        switch (cp) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (cp < 0x20) {
                out += "\\u00";
                out += kHex[cp >> 4];
                out += kHex[cp & 15];
            } else {
                appendUtf8(out, cp);
            }
        }
    }
    return out;
}

} // namespace rt

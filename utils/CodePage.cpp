/*
 * Counts the bytes a UTF-8 text would take in another code set, by default the locale's. The text
 * is walked one character at a time and each is converted by iconv into a small buffer whose used
 * part is added up. When the set is UTF-8, or iconv does not know it, the UTF-8 bytes are counted
 * instead.
 */
#include "utils/CodePage.h"

#include <iconv.h>
#include <langinfo.h>
#include <locale.h>

#include <cctype>

namespace utils {
namespace {

bool isUtf8Name(std::string_view set) {
    std::string s;
    for (char c : set)
        if (c != '-' && c != '_') s += char(std::tolower(static_cast<unsigned char>(c)));
    return s == "utf8";
}

// The C locale's code set names only ASCII: no locale was chosen, so the fallback holds.
bool isPlainAscii(std::string_view set) {
    return set == "ANSI_X3.4-1968" || set == "ASCII" || set == "US-ASCII" || set.empty();
}

std::string readCodeSet() {
    // An own locale object reads the environment without changing the process's global locale.
    locale_t env = newlocale(LC_CTYPE_MASK, "", locale_t(0));
    if (!env) return "UTF-8";
    // Copied into a string before the locale that owns the text is freed.
    std::string set = nl_langinfo_l(CODESET, env);
    freelocale(env);
    return isPlainAscii(set) ? "UTF-8" : set;
}

// Length of the UTF-8 sequence at `i`, or 0 when the bytes there are not one.
size_t sequenceAt(std::string_view s, size_t i) {
    auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char c = b(i);
    // The lead byte's high bits give the length: 0xE4 is 1110 0100, so three bytes. A continuation
    // byte in lead position gives 0.
    size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    if (n == 0 || i + n > s.size()) return 0;
    for (size_t k = 1; k < n; ++k)
        if ((b(i + k) & 0xC0) != 0x80) return 0;
    // 0xC0 and 0xC1 could only start overlong forms of ASCII characters.
    if (n == 2 && c < 0xC2) return 0;
    return n;
}

size_t utf8Length(std::string_view s) {
    size_t bytes = 0;
    for (size_t i = 0; i < s.size();) {
        size_t n = sequenceAt(s, i);
        bytes += n ? n : 1;
        i += n ? n : 1;
    }
    return bytes;
}

} // namespace

const std::string& CodePage::defaultCodeSet() {
    static const std::string set = readCodeSet();
    return set;
}

size_t CodePage::byteLength(std::string_view utf8) {
    return byteLength(utf8, defaultCodeSet());
}

// For example, "é" is two bytes in UTF-8 but one in ISO-8859-1. Converting character by character
// keeps a failure from costing more than its own character.
size_t CodePage::byteLength(std::string_view utf8, const std::string& set) {
    if (isUtf8Name(set)) return utf8Length(utf8);
    iconv_t cd = iconv_open(set.c_str(), "UTF-8");
    if (cd == iconv_t(-1)) return utf8Length(utf8);
    size_t bytes = 0;
    char out[16];
    for (size_t i = 0; i < utf8.size();) {
        size_t n = sequenceAt(utf8, i);
        if (n == 0) {
            ++bytes, ++i;
            continue;
        }
        char* in = const_cast<char*>(utf8.data() + i);
        size_t inLeft = n;
        char* o = out;
        size_t outLeft = sizeof out;
        if (iconv(cd, &in, &inLeft, &o, &outLeft) == size_t(-1)) {
            // Puts the converter back in its initial state, so the next character does not start
            // from the failed one.
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
            ++bytes;
        } else {
            bytes += sizeof out - outLeft;
        }
        i += n;
    }
    // Shift states that end the text.
    char* o = out;
    size_t outLeft = sizeof out;
    // With no input, iconv writes only the bytes that return to the initial shift state; sets
    // without such states add none.
    iconv(cd, nullptr, nullptr, &o, &outLeft);
    bytes += sizeof out - outLeft;
    iconv_close(cd);
    return bytes;
}

} // namespace utils

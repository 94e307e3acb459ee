#include "utils/MD5.h"

#include "runtime/util/md5.h"
#include "runtime/util/text.h"

#include <cstring>

namespace utils {

namespace {

// Length of the run of bytes below 0x80 from `pos`, eight at a time where it can.
size_t asciiRun(std::string_view text, size_t pos) {
    size_t start = pos;
    const char* p = text.data();
    for (; pos + 8 <= text.size(); pos += 8) {
        uint64_t word;
        std::memcpy(&word, p + pos, 8);
        if (word & 0x8080808080808080ull) break;
    }
    while (pos < text.size() && static_cast<unsigned char>(p[pos]) < 0x80)
        ++pos;
    return pos - start;
}

} // namespace

std::string MD5::hash(std::string_view text) {
    // One pass: ASCII stretches, whose characters are their own bytes, go to the digest
    // as they stand; other characters are decoded into a small buffer of low bytes.
    rt::Md5 digest;
    char units[4096];
    size_t held = 0;
    auto flush = [&] {
        digest.update(std::string_view(units, held));
        held = 0;
    };
    auto put = [&](char c) {
        if (held == sizeof units) flush();
        units[held++] = c;
    };
    constexpr size_t kDirectRun = 64; // shorter stretches are cheaper to copy
    for (size_t pos = 0; pos < text.size();) {
        size_t run = asciiRun(text, pos);
        if (run >= kDirectRun) {
            if (held) flush();
            digest.update(text.substr(pos, run));
        } else {
            if (held + run > sizeof units) flush();
            std::memcpy(units + held, text.data() + pos, run);
            held += run;
        }
        pos += run;
        if (pos >= text.size()) break;
        // Two-byte characters (Latin letters with marks, Turkish ones among them) inline.
        auto b0 = static_cast<unsigned char>(text[pos]);
        if (b0 >= 0xC2 && b0 <= 0xDF && pos + 1 < text.size()) {
            auto b1 = static_cast<unsigned char>(text[pos + 1]);
            if ((b1 & 0xC0) == 0x80) {
                put(char(((b0 & 0x1F) << 6 | (b1 & 0x3F)) & 0xFF));
                pos += 2;
                continue;
            }
        }
        char32_t cp;
        pos += rt::decodeUtf8At(text, pos, &cp);
        if (cp > 0xFFFF) {
            // A surrogate pair: two 16-bit characters, each giving its low byte.
            char32_t v = cp - 0x10000;
            put(char((0xD800 + (v >> 10)) & 0xFF));
            put(char((0xDC00 + (v & 0x3FF)) & 0xFF));
        } else {
            put(char(cp & 0xFF));
        }
    }
    if (held) flush();
    return digest.finishHex();
}

} // namespace utils

using utils::MD5;
VORNA_DEFINE_CLASS(MD5, "com.brelwick.utils.MD5") {
    cls.staticMethod(
        "hash", +[](std::string text) { return MD5::hash(text); });
}

#include "utils/MD5.h"

#include "runtime/util/md5.h"
#include "runtime/util/text.h"

#include <gtest/gtest.h>

TEST(FrameworkMD5, KnownDigests) {
    EXPECT_EQ(utils::MD5::hash(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(utils::MD5::hash("abc"), "900150983cd24fb0d6963f7d28e17f72");
}

TEST(FrameworkMD5, CharactersKeepOnlyTheirLowByte) {
    // U+0130 (İ) is 0x0130: it hashes as the byte 0x30, the digit "0".
    EXPECT_EQ(utils::MD5::hash("a\u0130b"), utils::MD5::hash("a0b"));
    // Latin-1 characters are one byte each, not their two UTF-8 bytes.
    EXPECT_EQ(utils::MD5::hash("\u00e9"), rt::md5Hex(std::string_view("\xe9", 1)));
}

// The digest as defined: every character decoded, each 16-bit unit giving its low byte.
static std::string referenceDigest(std::string_view text) {
    std::string units;
    for (char32_t cp : rt::decodeUtf8(text)) {
        if (cp > 0xFFFF) {
            char32_t v = cp - 0x10000;
            units.push_back(char((0xD800 + (v >> 10)) & 0xFF));
            units.push_back(char((0xDC00 + (v & 0x3FF)) & 0xFF));
        } else {
            units.push_back(char(cp & 0xFF));
        }
    }
    return rt::md5Hex(std::string_view(units));
}

TEST(FrameworkMD5, LongMixedTextsMatchTheCharacterByCharacterDigest) {
    // Long and short ASCII stretches between other characters, a character outside the
    // 16-bit range, invalid and cut-off sequences, past the size of any internal buffer.
    std::string pieces[] = {std::string(100, 'x'), "ab",   "\u00e9",        "\u0130", "\U0001F600", "\xFF",
                            "\xE2\x82",            "\xC3", std::string(7, 'q'), "\u20ac"};
    std::string text;
    for (int i = 0; text.size() < 20000; ++i)
        text += pieces[(i * 7) % std::size(pieces)];
    for (size_t cut : {size_t(0), size_t(1), size_t(63), size_t(64), size_t(4097), text.size()}) {
        std::string_view t(text.data(), cut);
        EXPECT_EQ(utils::MD5::hash(t), referenceDigest(t)) << cut;
    }
    for (const char* end : {"\xE2\x82", "a\xC3"}) // ends inside a character
        EXPECT_EQ(utils::MD5::hash(end), referenceDigest(end)) << end;
}

#include "utils/MD5.h"

#include "runtime/util/md5.h"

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

/*
 * Checks MD5 digests as lower-case hex, computed over a string, over a stretch of a ByteArray and
 * piece by piece. The three ways must agree, and hashing a buffer must not disturb its position or
 * byte order.
 */
#include "runtime/util/md5.h"

#include "runtime/core/error.h"
#include "runtime/util/byte_array.h"

#include <gtest/gtest.h>

TEST(Md5, Rfc1321Vectors) {
    const std::pair<const char*, const char*> cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (auto [input, digest] : cases)
        EXPECT_EQ(rt::md5Hex(std::string_view(input)), digest) << input;
}

TEST(Md5, StretchOfByteArrayLeavesItUntouched) {
    rt::ByteArray b(std::string_view("xxabcyy"));
    b.setPosition(4);
    b.setEndian(rt::Endian::Little);
    EXPECT_EQ(rt::md5Hex(b, 2, 3), "900150983cd24fb0d6963f7d28e17f72");
    // An offset equal to the length is allowed with a count of 0 and gives the digest of empty
    // input. Offset 8 in 7 bytes is refused even for a count of 0.
    EXPECT_EQ(rt::md5Hex(b, 7, 0), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(rt::md5Hex(b), rt::md5Hex(std::string_view("xxabcyy")));
    // Without a count the stretch runs to the end.
    EXPECT_EQ(rt::md5Hex(b, 5), rt::md5Hex(std::string_view("yy")));
    EXPECT_EQ(b.position(), 4u);
    EXPECT_EQ(b.endian(), rt::Endian::Little);
    EXPECT_THROW(rt::md5Hex(b, 8, 0), rt::RangeError);
    EXPECT_THROW(rt::md5Hex(b, 5, 3), rt::RangeError);
    EXPECT_THROW(rt::md5Hex(b, 1, SIZE_MAX - 1), rt::RangeError);
}

TEST(Md5, IncrementalEqualsOneShotAndRestarts) {
    std::string data;
    for (int i = 0; i < 10000; ++i)
        data += static_cast<char>(i * 31);
    rt::Md5 md5;
    // 777 is not a multiple of MD5's 64-byte block, so the pieces end inside blocks and the
    // remainder must be carried over between updates.
    for (std::size_t i = 0; i < data.size(); i += 777)
        md5.update(std::string_view(data).substr(i, 777));
    EXPECT_EQ(md5.finishHex(), rt::md5Hex(data));
    // Finishing resets the state, so the same object gives the plain digest of abc.
    EXPECT_EQ(md5.update(std::string_view("abc")).finishHex(), "900150983cd24fb0d6963f7d28e17f72");
}

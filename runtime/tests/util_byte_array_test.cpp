/*
 * Checks a growable byte buffer with one position shared by reads and writes and a switchable byte
 * order. Tests write values, compare the raw bytes, then rewind and read them back. The failure
 * cases matter as much: a read, copy or decompression that cannot be completed must throw and
 * leave contents and position as they were. Copying between buffers, including a buffer and
 * itself, and the zlib and raw deflate forms are covered too.
 */
#include "runtime/util/byte_array.h"

#include "runtime/core/error.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using rt::ByteArray;

namespace {
std::vector<std::uint8_t> bytesOf(const ByteArray& b) {
    return b.vector();
}

// Asserts that the read fails with end-of-file and leaves the position where it was.
void expectEof(ByteArray& b, const std::function<void()>& read) {
    // Taken before the read, so that a partly completed read that moved the position shows up.
    std::size_t before = b.position();
    try {
        read();
        ADD_FAILURE() << "read past the end succeeded";
    } catch (const rt::EOFError& e) {
        EXPECT_EQ(e.number(), 2030);
        EXPECT_EQ(e.message(), "End of file was encountered.");
    }
    EXPECT_EQ(b.position(), before);
}
} // namespace

TEST(ByteArray, BigEndianLayoutByDefault) {
    ByteArray b;
    b.writeInt(0x01020304);
    b.writeShort(-2);
    b.writeUnsignedInt(0xFFFFFFFEu);
    b.writeFloat(1.5f);
    b.writeDouble(-2.0);
    // The text is preceded by its length as 16 bits, counted in UTF-8 bytes: two letters, but 00
    // 04.
    b.writeUTF("ğü");
    b.writeBoolean(true);
    // Only the low eight bits are stored, FF, and the signed read below returns them as -1.
    b.writeByte(0x1FF);
    EXPECT_EQ(bytesOf(b),
              (std::vector<std::uint8_t>{0x01, 0x02, 0x03, 0x04, 0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFE,
                                         0x3F, 0xC0, 0x00, 0x00, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00,
                                         0x00, 0x00, 0x00, 0x04, 0xC4, 0x9F, 0xC3, 0xBC, 0x01, 0xFF}));
    b.setPosition(0);
    EXPECT_EQ(b.readInt(), 0x01020304);
    EXPECT_EQ(b.readShort(), -2);
    EXPECT_EQ(b.readUnsignedInt(), 0xFFFFFFFEu);
    EXPECT_EQ(b.readFloat(), 1.5f);
    EXPECT_EQ(b.readDouble(), -2.0);
    EXPECT_EQ(b.readUTF(), "ğü");
    EXPECT_TRUE(b.readBoolean());
    EXPECT_EQ(b.readByte(), -1);
    EXPECT_EQ(b.bytesAvailable(), 0u);
}

TEST(ByteArray, LittleEndianSwitch) {
    ByteArray b;
    b.setEndian(rt::Endian::Little);
    b.writeInt(0x01020304);
    b.writeShort(0x0A0B);
    b.writeUTF("a");
    EXPECT_EQ(bytesOf(b), (std::vector<std::uint8_t>{0x04, 0x03, 0x02, 0x01, 0x0B, 0x0A, 0x01, 0x00, 'a'}));
    b.setPosition(0);
    // Changing the order does not touch stored bytes; it only affects later access. 04 03 02 01
    // now reads as 0x04030201.
    b.setEndian(rt::Endian::Big);
    EXPECT_EQ(b.readUnsignedInt(), 0x04030201u);
}

TEST(ByteArray, ReadsPastTheEndFailWithoutMoving) {
    ByteArray b(std::vector<std::uint8_t>{0x00, 0x05, 'a', 'b', 'c'});
    // Three bytes are left from here, one short for the smallest read below.
    b.setPosition(2);
    expectEof(b, [&] { b.readInt(); });
    expectEof(b, [&] { b.readDouble(); });
    expectEof(b, [&] { b.readUTFBytes(4); });
    ByteArray dest;
    expectEof(b, [&] { b.readBytes(dest, 0, 4); });
    EXPECT_EQ(dest.length(), 0u);
    // The length prefix claims 5 bytes where 3 follow: the prefix is not consumed either.
    b.setPosition(0);
    expectEof(b, [&] { b.readUTF(); });
    // The position may lie beyond the length of 5; the available count is then 0 instead of
    // wrapping around as an unsigned difference.
    b.setPosition(10);
    expectEof(b, [&] { b.readUnsignedByte(); });
    EXPECT_EQ(b.bytesAvailable(), 0u);
}

TEST(ByteArray, LengthGrowsWithZerosAndTruncatesPosition) {
    ByteArray b(std::string_view("abcdef"));
    b.setPosition(5);
    // Truncation pulls the position back from 5 to the new end, 3.
    b.setLength(3);
    EXPECT_EQ(b.position(), 3u);
    EXPECT_EQ(b.toString(), "abc");
    b.setLength(5);
    EXPECT_EQ(bytesOf(b), (std::vector<std::uint8_t>{'a', 'b', 'c', 0, 0}));
    // A write past the end fills the gap with zeros.
    b.setPosition(7);
    b.writeByte('z');
    EXPECT_EQ(bytesOf(b), (std::vector<std::uint8_t>{'a', 'b', 'c', 0, 0, 0, 0, 'z'}));
}

TEST(ByteArray, ReadBytesAndWriteBytesStretches) {
    ByteArray src(std::string_view("0123456789"));
    src.setPosition(4);
    ByteArray dest(std::string_view("ab"));
    dest.setPosition(1);
    // The source position advances by the six bytes taken, while the destination keeps its own;
    // its gap from index 2 to 4 is filled with zeros.
    src.readBytes(dest, 5); // 0: everything available, placed at index 5 of dest
    EXPECT_EQ(src.position(), 10u);
    EXPECT_EQ(dest.position(), 1u);
    EXPECT_EQ(bytesOf(dest), (std::vector<std::uint8_t>{'a', 'b', 0, 0, 0, '4', '5', '6', '7', '8', '9'}));

    ByteArray out;
    out.writeBytes(src, 7);    // from 7 to the end
    out.writeBytes(src, 1, 2); // two bytes from 1
    EXPECT_EQ(out.toString(), "78912");
    // The source holds 10 bytes: offset 11 is beyond the end, and 8 + 3 = 11 asks for one byte too
    // many. Neither call may write a part.
    EXPECT_THROW(out.writeBytes(src, 11), rt::RangeError);
    EXPECT_THROW(out.writeBytes(src, 8, 3), rt::RangeError);
    EXPECT_EQ(out.toString(), "78912");

    // Copying a buffer into itself.
    out.setPosition(1);
    // All five bytes go to index 1, over their own source. The copy must use the contents from
    // before the write: 7 followed by 78912.
    out.writeBytes(out);
    EXPECT_EQ(out.toString(), "778912");
    ByteArray self(std::string_view("abcdef"));
    self.setPosition(2);
    // Reads cde from index 2 into index 4 of the same buffer, which grows from 6 to 7 bytes while
    // it is being read.
    self.readBytes(self, 4, 3);
    EXPECT_EQ(self.toString(), "abcdcde");
    EXPECT_EQ(self.position(), 5u);
}

TEST(ByteArray, UtfBytesDropByteOrderMarkAndLongUtfIsRefused) {
    ByteArray b(std::string_view("\xEF\xBB\xBFşey"));
    EXPECT_EQ(b.readUTFBytes(b.length()), "şey");
    EXPECT_EQ(b.toString(), "şey");
    ByteArray w;
    // The 16-bit length prefix ends at 65535. The refusal comes before any output, so not even the
    // prefix is left behind.
    EXPECT_THROW(w.writeUTF(std::string(70000, 'x')), rt::RangeError);
    EXPECT_EQ(w.length(), 0u);
}

TEST(ByteArray, CompressRoundTripAndBadStreamKeepsData) {
    std::string text;
    for (int i = 0; i < 200; ++i)
        text += "satır " + std::to_string(i) + "\n";
    ByteArray b(text);
    b.compress();
    EXPECT_LT(b.length(), text.size());
    // 0x78 is the usual first byte of a zlib stream: deflate with a 32 KB window.
    EXPECT_EQ(b.at(0), 0x78);
    // Compressing leaves the position at the end, uncompressing puts it at the start, ready to
    // read.
    EXPECT_EQ(b.position(), b.length());
    b.uncompress();
    EXPECT_EQ(b.position(), 0u);
    EXPECT_EQ(b.toString(), text);

    // The raw form has its own pair of calls.
    b.deflate();
    b.inflate();
    EXPECT_EQ(b.toString(), text);

    ByteArray bad(std::string_view("not a zlib stream"));
    // A position other than 0 shows that the failed call restores it, or never moved it.
    bad.setPosition(3);
    try {
        bad.uncompress();
        FAIL() << "bad stream accepted";
    } catch (const rt::IOError& e) {
        EXPECT_EQ(e.number(), 2058);
        EXPECT_EQ(e.message(), "There was an error decompressing the data.");
    }
    EXPECT_EQ(bad.toString(), "not a zlib stream");
    EXPECT_EQ(bad.position(), 3u);
}

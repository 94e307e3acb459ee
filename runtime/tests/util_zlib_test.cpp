/*
 * Checks that the zlib, gzip and raw deflate functions read foreign streams, round-trip their own
 * output and refuse bad input. Fixed byte arrays and a Python subprocess supply streams that
 * rt::zlibCompress did not make, so a mistake shared by both directions cannot hide. Refusals go
 * through one helper that expects an rt::IOError with the decompression error number. kFoxStream
 * and foxText() form a pair that the tests inflate, cut, damage and size-limit.
 */
#include "runtime/util/zlib.h"

#include "runtime/core/error.h"
#include "runtime/tests/support/run_program.h"
#include "runtime/util/md5.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::vector<std::uint8_t> toBytes(std::string_view s) {
    return {s.begin(), s.end()};
}

const std::vector<std::uint8_t> kFoxStream = {
    0x78, 0xda, 0x0b, 0xc9, 0x48, 0x55, 0x28, 0x2c, 0xcd, 0x4c, 0xce, 0x56, 0x48, 0x2a, 0xca,
    0x2f, 0xcf, 0x53, 0x48, 0xcb, 0xaf, 0x50, 0xc8, 0x2a, 0xcd, 0x2d, 0x28, 0x56, 0xc8, 0x2f,
    0x4b, 0x2d, 0x52, 0x28, 0x01, 0x4a, 0xe7, 0x24, 0x56, 0x55, 0x2a, 0xa4, 0xe4, 0xa7, 0xeb,
    0x29, 0x84, 0x8c, 0x2a, 0x26, 0x57, 0x31, 0x00, 0x65, 0x31, 0x81, 0x39};

std::string foxText() {
    std::string s;
    for (int i = 0; i < 8; ++i)
        s += "The quick brown fox jumps over the lazy dog. ";
    return s;
}

// An exception of another type is not caught here, so it fails the calling test.
void expectDecompressError(const std::function<void()>& f) {
    try {
        f();
        ADD_FAILURE() << "stream accepted";
    } catch (const rt::IOError& e) {
        EXPECT_EQ(e.number(), rt::errnum::DecompressionFailed);
    }
}

} // namespace

TEST(Zlib, InflatesStreamsOfAnotherEncoder) {
    auto fox = rt::zlibInflate(kFoxStream);
    EXPECT_EQ(std::string(fox.begin(), fox.end()), foxText());
    // Trailing bytes after the stream's end do not matter.
    auto padded = kFoxStream;
    padded.insert(padded.end(), {0, 0, 0});
    EXPECT_EQ(rt::zlibInflate(padded), fox);

    const std::vector<std::uint8_t> gzip = {0x1f, 0x8b, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x03,
                                            0x4b, 0xaf, 0xca, 0x2c, 0x50, 0x48, 0xca, 0x4f, 0xa9, 0xe4,
                                            0x02, 0x00, 0x9c, 0xdb, 0x1d, 0x40, 0x0a, 0x00, 0x00, 0x00};
    EXPECT_EQ(rt::gzipInflate(gzip), toBytes("gzip body\n"));
    auto twice = gzip;
    // Gzip allows members to be concatenated, so two copies must inflate to both bodies in order.
    twice.insert(twice.end(), gzip.begin(), gzip.end());
    EXPECT_EQ(rt::gzipInflate(twice), toBytes("gzip body\ngzip body\n"));

    // Bare deflate data, with neither header nor checksum around it.
    const std::vector<std::uint8_t> raw = {0x2b, 0x4a, 0x2c, 0x57, 0x28, 0x82, 0x60, 0x00};
    EXPECT_EQ(rt::inflateRaw(raw), toBytes("raw raw raw"));
}

TEST(Zlib, LargeOutputFromPythonMatchesItsDigest) {
    // 20 MB of output from a small stream: the output has to grow many times over.
    std::string out = rt::test::runProgram(
                          {"/usr/bin/python3", "-c",
                           "import sys,zlib,hashlib\n"
                           "d=bytes(range(256))*80000\n"
                           "sys.stdout.buffer.write(hashlib.md5(d).hexdigest().encode()+zlib.compress(d,9))"})
                          .value_or("");
    // The digest takes 32 hex characters; the check also keeps substr(32) below from throwing on
    // short output.
    if (out.size() < 32) GTEST_SKIP() << "python3 not available";
    std::string digest = out.substr(0, 32);
    auto stream = toBytes(std::string_view(out).substr(32));
    auto data = rt::zlibInflate(stream);
    EXPECT_EQ(data.size(), 256u * 80000u);
    EXPECT_EQ(rt::md5Hex(data), digest);
}

TEST(Zlib, RefusesTruncatedCorruptAndOversizedStreams) {
    // The cuts leave nothing, half the header, the header alone, part of the data, and everything
    // but the last checksum byte.
    for (std::size_t cut :
         {std::size_t{0}, std::size_t{1}, std::size_t{2}, std::size_t{20}, kFoxStream.size() - 1})
        expectDecompressError([&] { rt::zlibInflate(std::span(kFoxStream).first(cut)); });
    // Byte 30 lies in the compressed data, after the two-byte header and before the four-byte
    // trailer.
    auto corrupt = kFoxStream;
    corrupt[30] ^= 0x55;
    expectDecompressError([&] { rt::zlibInflate(corrupt); });
    auto badCheck = kFoxStream;
    badCheck.back() ^= 1; // adler-32 trailer
    expectDecompressError([&] { rt::zlibInflate(badCheck); });
    // A zlib header is not a gzip header, so the wrong wrapper is refused.
    expectDecompressError([&] { rt::gzipInflate(kFoxStream); });

    // A bomb: 64 MB of zeros in a stream of some kilobytes.
    std::vector<std::uint8_t> zeros(64u << 20);
    auto bomb = rt::zlibCompress(zeros);
    EXPECT_LT(bomb.size(), 200u * 1024u);
    // The 1 MB cap is a 64th of the real output.
    expectDecompressError([&] { rt::zlibInflate(bomb, 1u << 20); });
    // Exactly at the limit is allowed, one byte less is not.
    std::size_t foxSize = foxText().size();
    EXPECT_EQ(rt::zlibInflate(kFoxStream, foxSize).size(), foxSize);
    expectDecompressError([&] { rt::zlibInflate(kFoxStream, foxSize - 1); });
}

TEST(Zlib, CompressRoundTripsEmptyAndBinary) {
    EXPECT_TRUE(rt::zlibInflate(rt::zlibCompress({})).empty());
    std::vector<std::uint8_t> bin(100000);
    // Mixes low and high byte values: i = 0 gives 0, i = 1 gives 239 (7919 mod 256).
    for (std::size_t i = 0; i < bin.size(); ++i)
        bin[i] = static_cast<std::uint8_t>((i * 7919) ^ (i >> 5));
    EXPECT_EQ(rt::zlibInflate(rt::zlibCompress(bin)), bin);
    EXPECT_EQ(rt::inflateRaw(rt::deflateRaw(bin)), bin);
}

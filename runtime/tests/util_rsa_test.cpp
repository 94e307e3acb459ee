/*
 * Checks RSA public-key encryption against the openssl command-line tool. The fixture generates a
 * private key in a temporary directory and extracts its modulus; tests build the public key from
 * that, encrypt, and let the tool decrypt the blocks with the key file. Where the tool or the
 * directory is not available, these tests are skipped. The rejection of unusable keys needs no
 * tool and runs without the fixture.
 */
#include "runtime/util/rsa.h"

#include "runtime/core/error.h"
#include "runtime/tests/support/run_program.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace fs = std::filesystem;

namespace {

// Takes two digits at a time; a single digit left at the end is ignored.
std::vector<std::uint8_t> fromHex(std::string_view hex) {
    std::vector<std::uint8_t> out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<std::uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
    return out;
}

std::vector<std::uint8_t> bytes(std::string_view s) {
    return {s.begin(), s.end()};
}

// A key pair made by the openssl tool; decryption goes through the tool too, so our
// padding and block layout are checked by an implementation that is not ours.
class RsaAgainstOpenssl : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "rsa-test-XXXXXX").string();
        // mkdtemp replaces the X characters in the string itself, so the name is valid only after
        // this call.
        if (!mkdtemp(tmpl.data())) GTEST_SKIP() << "no temp dir";
        dir_ = tmpl;
        keyFile_ = (dir_ / "key.pem").string();
        if (!rt::test::runProgram({"/usr/bin/openssl", "genrsa", "-out", keyFile_, "1024"}))
            GTEST_SKIP() << "openssl missing";
        auto modulus =
            rt::test::runProgram({"/usr/bin/openssl", "rsa", "-in", keyFile_, "-noout", "-modulus"});
        ASSERT_TRUE(modulus && modulus->rfind("Modulus=", 0) == 0);
        std::string hex = modulus->substr(8);
        // The tool ends its output with a line break, which must not be taken for a digit.
        while (!hex.empty() && (hex.back() == '\n' || hex.back() == '\r'))
            hex.pop_back();
        modulus_ = fromHex(hex);
        // 1024 bits are 128 bytes; the block sizes expected in the tests rest on this.
        ASSERT_EQ(modulus_.size(), 128u);
    }
    void TearDown() override {
        // The directory name is still empty if set-up stopped before creating it.
        if (!dir_.empty()) fs::remove_all(dir_);
    }

    std::optional<std::string> decrypt(std::span<const std::uint8_t> block) {
        std::string in = (dir_ / "block.bin").string();
        // The stream is a temporary that closes at the end of the statement, so the block is fully
        // on disk before the tool opens it.
        std::ofstream(in, std::ios::binary).write(reinterpret_cast<const char*>(block.data()), block.size());
        return rt::test::runProgram({"/usr/bin/openssl", "pkeyutl", "-decrypt", "-inkey", keyFile_, "-in", in,
                                     "-pkeyopt", "rsa_padding_mode:pkcs1"});
    }

    fs::path dir_;
    std::string keyFile_;
    std::vector<std::uint8_t> modulus_;
};

} // namespace

TEST_F(RsaAgainstOpenssl, SingleBlockDecryptsWithPrivateKey) {
    auto key = rt::RsaPublicKey::fromModulusExponent(modulus_, 65537);
    EXPECT_EQ(key.blockSize(), 128u);
    // PKCS #1 v1.5 padding takes at least 11 bytes: 128 - 11 = 117.
    EXPECT_EQ(key.maxBlockInput(), 117u);
    const std::string message = "kullanıcı,şifre,1234567";
    auto block = key.encryptBlock(bytes(message));
    ASSERT_EQ(block.size(), 128u);
    EXPECT_EQ(decrypt(block), message);
    // Random filler: the same message never encrypts the same way twice.
    EXPECT_NE(key.encryptBlock(bytes(message)), block);

    // The longest piece fits, one byte more does not.
    std::string longest(117, 'x');
    EXPECT_EQ(decrypt(key.encryptBlock(bytes(longest))), longest);
    EXPECT_THROW(key.encryptBlock(bytes(longest + "x")), rt::ArgumentError);
}

TEST_F(RsaAgainstOpenssl, LongInputIsSplitIntoBlocksInOrder) {
    // A leading zero byte on the modulus and an exponent given as 5 bytes both reduce away.
    std::vector<std::uint8_t> padded = {0x00};
    padded.insert(padded.end(), modulus_.begin(), modulus_.end());
    // Only the last four bytes count: 00 01 00 01 is 65537, and the leading AB is dropped.
    const std::vector<std::uint8_t> exponent = {0xAB, 0x00, 0x01, 0x00, 0x01};
    auto key = rt::RsaPublicKey::fromModulusExponentBytes(padded, exponent);
    EXPECT_EQ(key.blockSize(), 128u);

    std::string message;
    for (int i = 0; i < 300; ++i)
        message += static_cast<char>('a' + i % 26);
    auto out = key.encrypt(bytes(message));
    ASSERT_EQ(out.size(), 3u * 128u); // 117 + 117 + 66
    std::string joined;
    for (std::size_t i = 0; i < out.size(); i += 128) {
        // Each 128-byte block is decrypted on its own, and joining the parts in order must restore
        // the message.
        auto part = decrypt(std::span(out).subspan(i, 128));
        ASSERT_TRUE(part);
        joined += *part;
    }
    EXPECT_EQ(joined, message);
    // Empty input produces no block at all, not a block of padding.
    EXPECT_TRUE(key.encrypt({}).empty());
}

// Each call breaks one condition: an even modulus, an even exponent, an exponent of 1, a modulus
// of zero, and one of 11 bytes, which the padding would fill completely. The last line shows that
// 64 odd-ended bytes with exponent 3 are accepted.
TEST(Rsa, RejectsUnusableKeys) {
    std::vector<std::uint8_t> odd(64, 0xC5);
    std::vector<std::uint8_t> even = odd;
    even.back() = 0xC4;
    EXPECT_THROW(rt::RsaPublicKey::fromModulusExponent(even, 65537), rt::ArgumentError);
    EXPECT_THROW(rt::RsaPublicKey::fromModulusExponent(odd, 65536), rt::ArgumentError);
    EXPECT_THROW(rt::RsaPublicKey::fromModulusExponent(odd, 1), rt::ArgumentError);
    EXPECT_THROW(rt::RsaPublicKey::fromModulusExponent(std::vector<std::uint8_t>(64, 0), 3),
                 rt::ArgumentError);
    EXPECT_THROW(rt::RsaPublicKey::fromModulusExponent(std::vector<std::uint8_t>(11, 0xFF), 3),
                 rt::ArgumentError);
    EXPECT_EQ(rt::RsaPublicKey::fromModulusExponent(odd, 3).blockSize(), 64u);
}

#pragma once
// RSA public-key encryption with PKCS#1 v1.5 type 2 padding (random non-zero filler),
// the form the game site's login decrypts.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace rt {

class RsaPublicKey {
public:
    // Leading zero bytes of the modulus are ignored. ArgumentError for an even modulus or one
    // shorter than 12 bytes (no room for the padding), and for an even exponent or one below 3.
    static RsaPublicKey fromModulusExponent(std::span<const std::uint8_t> modulusBigEndian,
                                            std::uint32_t exponent);
    // The exponent as big-endian bytes of any length, reduced to its low 32 bits.
    static RsaPublicKey fromModulusExponentBytes(std::span<const std::uint8_t> modulusBigEndian,
                                                 std::span<const std::uint8_t> exponentBigEndian);

    // Bytes of the modulus: the size of every encrypted block.
    std::size_t blockSize() const { return blockSize_; }
    // The longest input of one block.
    std::size_t maxBlockInput() const { return blockSize_ - 11; }
    // One block; ArgumentError when input is longer than maxBlockInput().
    std::vector<std::uint8_t> encryptBlock(std::span<const std::uint8_t> input) const;
    // Cuts the input into pieces of maxBlockInput() bytes, encrypts each and joins the
    // blocks in order. Empty input gives empty output.
    std::vector<std::uint8_t> encrypt(std::span<const std::uint8_t> input) const;

private:
    struct Key;
    RsaPublicKey(std::shared_ptr<const Key> key, std::size_t blockSize)
        : key_(std::move(key)), blockSize_(blockSize) {}
    // Immutable once built, so copies share it across threads; each encryption makes its own context.
    std::shared_ptr<const Key> key_;
    std::size_t blockSize_;
};

} // namespace rt

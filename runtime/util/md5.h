#pragma once
// MD5 digests (RFC 1321) as 32 lowercase hexadecimal digits, the form file names and
// version tables use.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace rt {

class ByteArray;

using Md5Digest = std::array<std::uint8_t, 16>;

std::string md5Hex(std::span<const std::uint8_t> bytes);
std::string md5Hex(std::string_view bytes);
// A stretch of a byte array; the position and byte order stay as they are. RangeError when
// the stretch passes the end. The default is the whole array.
std::string md5Hex(const ByteArray& bytes, std::size_t offset = 0, std::size_t length = SIZE_MAX);
std::string toHex(std::span<const std::uint8_t> bytes);

// For files too large to hold at once.
class Md5 {
public:
    Md5();
    ~Md5();
    Md5(Md5&&) noexcept;
    Md5& operator=(Md5&&) noexcept;

    Md5& update(std::span<const std::uint8_t> bytes);
    Md5& update(std::string_view bytes);
    // Ends this digest; the object starts afresh afterwards.
    Md5Digest finish();
    std::string finishHex();

private:
    struct Ctx;
    std::unique_ptr<Ctx> ctx_;
};

} // namespace rt

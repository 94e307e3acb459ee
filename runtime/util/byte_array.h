#pragma once
// A growable byte buffer with a read/write position, the form in which file formats and
// module payloads are read: big-endian by default, every read checked against the end.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/util/zlib.h"

namespace rt {

enum class Endian { Big, Little };

class ByteArray {
public:
    ByteArray() = default;
    explicit ByteArray(std::vector<std::uint8_t> bytes) : data_(std::move(bytes)) {}
    explicit ByteArray(std::span<const std::uint8_t> bytes) : data_(bytes.begin(), bytes.end()) {}
    // The string's bytes as they are (UTF-8 text stays UTF-8).
    explicit ByteArray(std::string_view text) : data_(text.begin(), text.end()) {}

    std::size_t length() const { return data_.size(); }
    // Grows with zero bytes or truncates; a position past the new end moves to it.
    void setLength(std::size_t n);
    std::size_t position() const { return position_; }
    // May point past the end: reads there fail, a write there first fills the gap with zeros.
    void setPosition(std::size_t p) { position_ = p; }
    std::size_t bytesAvailable() const { return position_ < data_.size() ? data_.size() - position_ : 0; }
    Endian endian() const { return endian_; }
    void setEndian(Endian e) { endian_ = e; }
    void clear();

    const std::uint8_t* data() const { return data_.data(); }
    std::uint8_t* data() { return data_.data(); }
    std::size_t size() const { return data_.size(); }
    std::span<const std::uint8_t> bytes() const { return data_; }
    operator std::span<const std::uint8_t>() const { return data_; }
    const std::vector<std::uint8_t>& vector() const { return data_; }
    // Byte at an index; RangeError past the end.
    std::uint8_t at(std::size_t index) const;
    // Writes one byte at an index without moving the position, growing as needed.
    void set(std::size_t index, std::uint8_t value);

    // Reads. Past the end each throws EOFError (#2030) and leaves the position unchanged.
    bool readBoolean();
    std::int8_t readByte();
    std::uint8_t readUnsignedByte();
    std::int16_t readShort();
    std::uint16_t readUnsignedShort();
    std::int32_t readInt();
    std::uint32_t readUnsignedInt();
    float readFloat();
    double readDouble();
    // An unsigned 16-bit byte count, then that many UTF-8 bytes.
    std::string readUTF();
    // The next n bytes as UTF-8 text (a leading byte order mark is dropped).
    std::string readUTFBytes(std::size_t n);
    // Moves `count` bytes (0: all available) into dest starting at dest's index `offset`;
    // dest grows as needed and keeps its position.
    void readBytes(ByteArray& dest, std::size_t offset = 0, std::size_t count = 0);

    // Writes at the position, overwriting or growing, and advance it.
    void writeBoolean(bool v);
    void writeByte(int v);  // low 8 bits
    void writeShort(int v); // low 16 bits
    void writeInt(std::int32_t v);
    void writeUnsignedInt(std::uint32_t v);
    void writeFloat(float v);
    void writeDouble(double v);
    // RangeError when the text is longer than 65535 bytes.
    void writeUTF(std::string_view text);
    void writeUTFBytes(std::string_view text);
    // Writes src's bytes from `offset`, `count` of them (0: to its end). RangeError when the
    // stretch lies outside src.
    void writeBytes(const ByteArray& src, std::size_t offset = 0, std::size_t count = 0);
    void writeBytes(std::span<const std::uint8_t> src);

    // In place, zlib format. compress leaves the position at the end; uncompress at 0.
    // uncompress of a bad stream throws IOError (#2058) and changes nothing; of an empty
    // buffer it does nothing.
    void compress();
    void uncompress(std::size_t maxOutput = kDefaultInflateLimit);
    // The same with raw deflate streams.
    void deflate();
    void inflate(std::size_t maxOutput = kDefaultInflateLimit);

    // All bytes as UTF-8 text (a leading byte order mark is dropped); the position is untouched.
    std::string toString() const;

    friend bool operator==(const ByteArray& a, const ByteArray& b) { return a.data_ == b.data_; }

private:
    void need(std::size_t n) const;
    std::uint8_t* reserveWrite(std::size_t n);
    template <typename T> T readRaw();
    template <typename T> void writeRaw(T v);

    std::vector<std::uint8_t> data_;
    std::size_t position_ = 0;
    Endian endian_ = Endian::Big;
};

} // namespace rt

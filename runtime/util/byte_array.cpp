/*
 * Implements a byte buffer with one position shared by reads and writes. Numeric reads go through
 * readRaw, which checks the remaining bytes before it moves the position; numeric writes go
 * through writeRaw, which takes its room from reserveWrite. The byte order setting affects these
 * two alone, so text and block copies keep their bytes in order. The compression methods replace
 * the whole content and then set the position anew.
 */
#include "runtime/util/byte_array.h"

#include "runtime/core/error.h"
#include "runtime/util/zlib.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <functional>

namespace rt {

namespace {
// Drops at most one mark and returns a view of the same bytes, so callers copy it before the
// buffer can change.
std::string_view withoutBom(std::string_view s) {
    if (s.size() >= 3 && s.substr(0, 3) == "\xEF\xBB\xBF") s.remove_prefix(3);
    return s;
}

[[noreturn]] void outOfRange() {
    throw RangeError("The supplied index is out of bounds.", errnum::ArgumentOutOfRange);
}
} // namespace

void ByteArray::setLength(std::size_t n) {
    data_.resize(n, 0);
    if (position_ > n) position_ = n;
}

// Unlike setLength(0), this also asks the vector to give its memory back. The byte order setting
// stays.
void ByteArray::clear() {
    data_.clear();
    data_.shrink_to_fit();
    position_ = 0;
}

std::uint8_t ByteArray::at(std::size_t index) const {
    if (index >= data_.size()) outOfRange();
    return data_[index];
}

void ByteArray::set(std::size_t index, std::uint8_t value) {
    if (index >= data_.size()) data_.resize(index + 1, 0);
    data_[index] = value;
}

// With the position past the end, bytesAvailable is 0, so a request for one byte or more throws
// and a request for none passes.
void ByteArray::need(std::size_t n) const {
    if (n > bytesAvailable()) throw EOFError("End of file was encountered.", errnum::EndOfFile);
}

// Makes room for n bytes at the position, moves the position past them and returns where they
// start. With 3 bytes held and the position at 5, asking for 2 grows the buffer to 7 and leaves
// zeros at 3 and 4. The resize may move the storage, so pointers taken before the call must not be
// used after it.
std::uint8_t* ByteArray::reserveWrite(std::size_t n) {
    if (n > data_.max_size() - position_) throw RangeError("byte array too large");
    if (position_ + n > data_.size()) data_.resize(position_ + n, 0);
    std::uint8_t* p = data_.data() + position_;
    position_ += n;
    return p;
}

template <typename T> T ByteArray::readRaw() {
    need(sizeof(T));
    std::uint8_t b[sizeof(T)];
    std::memcpy(b, data_.data() + position_, sizeof(T));
    // Reverses exactly when the chosen order differs from the machine's. On a little-endian
    // machine the big-endian bytes 01 02 become 02 01, which load as 0x0102.
    if ((endian_ == Endian::Big) != (std::endian::native == std::endian::big)) std::reverse(b, b + sizeof(T));
    position_ += sizeof(T);
    T v;
    std::memcpy(&v, b, sizeof(T));
    return v;
}

template <typename T> void ByteArray::writeRaw(T v) {
    std::uint8_t b[sizeof(T)];
    std::memcpy(b, &v, sizeof(T));
    if ((endian_ == Endian::Big) != (std::endian::native == std::endian::big)) std::reverse(b, b + sizeof(T));
    std::memcpy(reserveWrite(sizeof(T)), b, sizeof(T));
}

bool ByteArray::readBoolean() {
    return readRaw<std::uint8_t>() != 0;
}
std::int8_t ByteArray::readByte() {
    return readRaw<std::int8_t>();
}
std::uint8_t ByteArray::readUnsignedByte() {
    return readRaw<std::uint8_t>();
}
std::int16_t ByteArray::readShort() {
    return readRaw<std::int16_t>();
}
std::uint16_t ByteArray::readUnsignedShort() {
    return readRaw<std::uint16_t>();
}
std::int32_t ByteArray::readInt() {
    return readRaw<std::int32_t>();
}
std::uint32_t ByteArray::readUnsignedInt() {
    return readRaw<std::uint32_t>();
}
float ByteArray::readFloat() {
    return readRaw<float>();
}
double ByteArray::readDouble() {
    return readRaw<double>();
}

std::string ByteArray::readUTF() {
    std::size_t start = position_;
    std::uint16_t n = readUnsignedShort();
    if (n > bytesAvailable()) {
        // The count has already been consumed, so the position goes back to it and a failed call
        // leaves nothing half read.
        position_ = start;
        throw EOFError("End of file was encountered.", errnum::EndOfFile);
    }
    return readUTFBytes(n);
}

std::string ByteArray::readUTFBytes(std::size_t n) {
    need(n);
    std::string_view s(reinterpret_cast<const char*>(data_.data() + position_), n);
    // The position passes all n bytes, even when a byte order mark is then cut from the result.
    position_ += n;
    return std::string(withoutBom(s));
}

void ByteArray::readBytes(ByteArray& dest, std::size_t offset, std::size_t count) {
    if (count == 0) count = bytesAvailable();
    need(count);
    if (count == 0) return;
    // Copy first: dest may be this very buffer.
    if (offset > dest.data_.max_size() - count) outOfRange();
    if (&dest == this) {
        // Growing may move the bytes being read; memmove covers the overlap.
        if (data_.size() < offset + count) data_.resize(offset + count, 0);
        // Both addresses are taken after the resize. The source range still lies inside the
        // buffer, because need checked it against the smaller size.
        std::memmove(data_.data() + offset, data_.data() + position_, count);
    } else {
        if (dest.data_.size() < offset + count) dest.data_.resize(offset + count, 0);
        std::memcpy(dest.data_.data() + offset, data_.data() + position_, count);
    }
    position_ += count;
}

void ByteArray::writeBoolean(bool v) {
    writeRaw<std::uint8_t>(v ? 1 : 0);
}
void ByteArray::writeByte(int v) {
    writeRaw<std::uint8_t>(static_cast<std::uint8_t>(v));
}
void ByteArray::writeShort(int v) {
    writeRaw<std::uint16_t>(static_cast<std::uint16_t>(v));
}
void ByteArray::writeInt(std::int32_t v) {
    writeRaw<std::int32_t>(v);
}
void ByteArray::writeUnsignedInt(std::uint32_t v) {
    writeRaw<std::uint32_t>(v);
}
void ByteArray::writeFloat(float v) {
    writeRaw<float>(v);
}
void ByteArray::writeDouble(double v) {
    writeRaw<double>(v);
}

void ByteArray::writeUTF(std::string_view text) {
    // Checked before the count is written, so text that is too long leaves the buffer as it was.
    if (text.size() > 0xFFFF) outOfRange();
    writeRaw<std::uint16_t>(static_cast<std::uint16_t>(text.size()));
    writeUTFBytes(text);
}

void ByteArray::writeUTFBytes(std::string_view text) {
    if (text.empty()) return;
    std::memcpy(reserveWrite(text.size()), text.data(), text.size());
}

void ByteArray::writeBytes(const ByteArray& src, std::size_t offset, std::size_t count) {
    // This test must come first: it keeps the subtractions below from wrapping. With 10 bytes in
    // src, offset 4 and count 0 give 6 bytes, and offset 10 gives none.
    if (offset > src.data_.size()) outOfRange();
    if (count == 0) count = src.data_.size() - offset;
    if (count > src.data_.size() - offset) outOfRange();
    if (count == 0) return;
    writeBytes(src.bytes().subspan(offset, count));
}

void ByteArray::writeBytes(std::span<const std::uint8_t> src) {
    if (src.empty()) return;
    // std::less orders pointers even into unrelated buffers, where the built-in < promises no
    // meaningful result.
    std::less<const std::uint8_t*> before;
    bool inside = !data_.empty() && !before(src.data(), data_.data()) &&
                  before(src.data(), data_.data() + data_.size());
    if (inside) {
        // reserveWrite may move the buffer src points into.
        std::size_t from = static_cast<std::size_t>(src.data() - data_.data());
        std::size_t n = src.size();
        std::uint8_t* out = reserveWrite(n);
        // The source is found again by its index, since its old address may be gone. Appending
        // bytes 1 and 2 of a 4-byte buffer copies from index 1 to index 4; memmove is needed when
        // the stretches overlap.
        std::memmove(out, data_.data() + from, n);
        return;
    }
    std::memcpy(reserveWrite(src.size()), src.data(), src.size());
}

void ByteArray::compress() {
    data_ = zlibCompress(data_);
    position_ = data_.size();
}

void ByteArray::uncompress(std::size_t maxOutput) {
    if (data_.empty()) return;
    // The result is assigned after the call returns, so an exception leaves both the content and
    // the position untouched.
    data_ = zlibInflate(data_, maxOutput);
    position_ = 0;
}

void ByteArray::deflate() {
    data_ = deflateRaw(data_);
    position_ = data_.size();
}

void ByteArray::inflate(std::size_t maxOutput) {
    if (data_.empty()) return;
    data_ = inflateRaw(data_, maxOutput);
    position_ = 0;
}

std::string ByteArray::toString() const {
    return std::string(
        withoutBom(std::string_view(reinterpret_cast<const char*>(data_.data()), data_.size())));
}

} // namespace rt

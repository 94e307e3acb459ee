#pragma once
// zlib (RFC 1950), raw deflate (RFC 1951) and gzip (RFC 1952) streams. Inflation takes
// outside data, so every inflate has an output ceiling: a small stream that claims to
// unpack to gigabytes fails instead of exhausting memory.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace rt {

namespace errnum {
inline constexpr int DecompressionFailed = 2058; // "There was an error decompressing the data."
} // namespace errnum

// Default ceiling for inflated output: far above any game file, far below the machine.
inline constexpr std::size_t kDefaultInflateLimit = std::size_t{512} << 20;

std::vector<std::uint8_t> zlibCompress(std::span<const std::uint8_t> input, int level = -1);
std::vector<std::uint8_t> deflateRaw(std::span<const std::uint8_t> input, int level = -1);

// Each throws rt::IOError (#2058) when the stream is corrupt or truncated, or when its
// output would exceed maxOutput. Bytes after the end of the stream are ignored.
std::vector<std::uint8_t> zlibInflate(std::span<const std::uint8_t> input,
                                      std::size_t maxOutput = kDefaultInflateLimit);
std::vector<std::uint8_t> inflateRaw(std::span<const std::uint8_t> input,
                                     std::size_t maxOutput = kDefaultInflateLimit);
// A gzip body; concatenated members are joined, as HTTP clients do.
std::vector<std::uint8_t> gzipInflate(std::span<const std::uint8_t> input,
                                      std::size_t maxOutput = kDefaultInflateLimit);

} // namespace rt

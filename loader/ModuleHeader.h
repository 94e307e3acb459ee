#pragma once
// The stored forms of a code module as the game site serves them: optionally the 37-byte
// MD5 header in front, and either the plain container (starting with "CWS") or its
// scrambled rearrangement.
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace loader {

inline constexpr size_t kModuleMd5HeaderSize = 37;
inline constexpr size_t kModuleMd5NameOffset = 5;

// The module bytes, or nothing when a test fails: with a non-empty `headerName` the file
// must be at least a header long, its bytes from offset 5 must spell the name, and a
// non-zero `expectedSize` must be within `tolerance` of the whole length.
std::optional<std::vector<uint8_t>> readModuleFile(std::span<const uint8_t> file, std::string_view headerName,
                                                   int expectedSize, int tolerance);

} // namespace loader

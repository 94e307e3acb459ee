#pragma once
// Base64 with the standard alphabet and "=" padding (RFC 4648).
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace rt {

std::string base64Encode(std::span<const std::uint8_t> bytes);
std::string base64Encode(std::string_view bytes);
// White space anywhere is skipped and missing padding is accepted; any other character
// outside the alphabet, data after padding or a lone trailing character throws ArgumentError.
std::vector<std::uint8_t> base64Decode(std::string_view text);

} // namespace rt

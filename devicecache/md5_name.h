#pragma once
// MD5-named files: "..._" + eight lowercase hex digits + "." + a lowercase extension.
// The eight digits are characters 9 to 16 of the content's MD5 digest.
#include <cstdint>
#include <span>
#include <string_view>

namespace devicecache {

bool isMd5Named(std::string_view path);
// Passes for a path that is not MD5-named.
bool nameMatches(std::string_view path, std::span<const std::uint8_t> content);
bool nameMatchesDigest(std::string_view path, std::string_view md5hex);

} // namespace devicecache

#pragma once
// The version tables' file format: a zlib stream of a zlib stream of an XML document
// whose Item elements inside version elements (not inside check elements) carry name,
// md5 and size.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace loader {

struct VersionEntry {
    std::string name;
    std::string md5;
    int size = 0;
};

// Inflated output of either stage above this is refused.
inline constexpr size_t kVersionTableInflateLimit = size_t{128} << 20;

// Empty when the bytes are not a doubly compressed XML document. Entries without a name
// or an MD5 name are left out; a missing or unreadable size is 0 (never size-tested).
std::vector<VersionEntry> readVersionTable(std::span<const uint8_t> bytes);

} // namespace loader

#pragma once
// The interface definitions package: a zlib stream of entries, each a signed one-byte
// name length, the name, a big-endian four-byte body length and the body (one component
// set). The entries run up to the exact end of the inflated data.
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace gameloader {

struct UiPackageEntry {
    std::string name;
    std::string_view body; // points into the inflated data
};

// Reads the entries of inflated package data. A negative name length, a length past the
// end or data that ends inside an entry raise rt::EOFError (#2030) or rt::RangeError;
// `lastName` then holds the name of the entry being read, when it got that far.
std::vector<UiPackageEntry> readUiPackageEntries(std::span<const uint8_t> inflated, std::string* lastName = nullptr);

// Inflates the package and hands each body, parsed as XML, to `setup` in order. The first
// entry that fails stops the unpacking: `failed` hears its name and the error, which is
// then raised again. Returns the inflated byte count.
size_t unpackUiPackage(std::span<const uint8_t> package,
                       const std::function<void(const std::string& name, std::string_view body)>& setup,
                       const std::function<void(const std::string& name, const std::exception& error)>& failed);

} // namespace gameloader

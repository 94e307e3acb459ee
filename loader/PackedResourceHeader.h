#pragma once
// The header records in front of a packed resource: tag bytes, each followed by its
// field, up to the payload record (tag 16: a signed 32-bit length, then the payload).
// Plain types only, so the reader stands alone.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace loader {

using PackedField = std::variant<int, bool, std::string>;

struct PackedResource {
    std::vector<std::pair<std::string, PackedField>> fields; // in the order read
    std::span<const uint8_t> payload;                        // empty when the header has no payload record
};

// Nothing when a field or the payload runs past the end, or a length is negative.
std::optional<PackedResource> readPackedResource(std::span<const uint8_t> bytes);

} // namespace loader

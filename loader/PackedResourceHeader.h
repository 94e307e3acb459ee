#pragma once
// The header records in front of a packed resource: tag bytes, each followed by its
// field, up to the payload record (tag 16: a signed 32-bit length, then the payload).
#include "runtime/core/value.h"

#include <cstdint>
#include <optional>
#include <span>

namespace loader {

struct PackedResource {
    rt::MapPtr record;                // the fields read, under their names
    std::span<const uint8_t> payload; // empty when the header has no payload record
};

// Nothing when a field or the payload runs past the end, or a length is negative.
std::optional<PackedResource> readPackedResource(std::span<const uint8_t> bytes);

} // namespace loader

#pragma once
// Members of a bundle: plain stretches of its bytes at the offsets the list gives.
#include <cstdint>
#include <optional>
#include <span>

namespace devicecache {

struct MemberStretch {
    std::size_t offset = 0;
    std::size_t size = 0;
};

// The member's stretch, or nothing when it does not lie wholly inside the bundle.
std::optional<MemberStretch> memberStretch(std::int64_t offset, std::int64_t size, std::size_t bundleLength);

} // namespace devicecache

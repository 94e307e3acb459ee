#include "devicecache/bundle_reader.h"

namespace devicecache {

std::optional<MemberStretch> memberStretch(std::int64_t offset, std::int64_t size, std::size_t bundleLength) {
    if (offset < 0 || size < 0) return std::nullopt;
    auto off = std::uint64_t(offset), len = std::uint64_t(size);
    // Compared without adding, so no sum can wrap.
    if (off > bundleLength || len > bundleLength - off) return std::nullopt;
    return MemberStretch{std::size_t(off), std::size_t(len)};
}

} // namespace devicecache

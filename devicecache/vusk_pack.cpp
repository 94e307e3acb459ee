#include "devicecache/vusk_pack.h"

namespace devicecache {

// The cache's copies, index and mapping come with its own work; until then a start
// only records that it happened, and the loader fetches everything from the network.
void VuskPack::erken(const std::string&, LogFunction) {
    erken_ = true;
}

void VuskPack::init(const std::string&, LogFunction) {
    started_ = true;
}

VORNA_DEFINE_CLASS(VuskPack, "VuskPack") {}

} // namespace devicecache

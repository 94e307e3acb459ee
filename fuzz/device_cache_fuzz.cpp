// The cache list and bundle readers on arbitrary bytes: the input is a cache list, a
// NUL and then the bytes of bundle 0. No path that the list accepts may leave its
// directory, and no member stretch may pass the end of the bundle.
#include "devicecache/bundle_reader.h"
#include "devicecache/cache_list.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    size_t split = input.find('\0');
    std::string_view list = input.substr(0, split);
    std::string_view bundle = split == std::string_view::npos ? std::string_view() : input.substr(split + 1);
    devicecache::CacheList parsed = devicecache::parseCacheList(list);
    for (const auto& f : parsed.files) {
        if (!devicecache::isSafeRelativePath(f.path) || f.path.find("..") != std::string::npos) std::abort();
        if (f.bundle >= int(parsed.bundles.size())) std::abort();
        if (f.bundle == 0) {
            auto stretch = devicecache::memberStretch(f.offset, f.size, bundle.size());
            if (stretch && stretch->offset + stretch->size > bundle.size()) std::abort();
            volatile char sink = 0;
            if (stretch && stretch->size) sink = bundle[stretch->offset + stretch->size - 1];
            (void)sink;
        }
    }
    return 0;
}

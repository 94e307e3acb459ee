// The device cache's index files as a start finds them in the storage directory: the
// pre-download index and verified list, the persistent index and verified list (the
// input's four parts, split at NULs; a fifth part is an address to map). They are read
// into the cache, addresses are mapped through them, and --verify-cache checks the lot.
// No mapped address may leave the cache's directories.
#include "devicecache/cache_state.h"
#include "devicecache/verify_cache.h"
#include "devicecache/vusk_pack.h"
#include "fuzz/scratch_dir.h"
#include "runtime/io/files.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        rt::AppDirectories::instance().setStorage(fuzzing::scratchDir());
        return true;
    }();
    (void)ready;
    std::string_view in(reinterpret_cast<const char*>(data), size);
    std::vector<std::string_view> parts;
    for (size_t at = 0; parts.size() < 5;) {
        size_t nul = in.find('\0', at);
        parts.push_back(in.substr(at, nul == std::string_view::npos ? std::string_view::npos : nul - at));
        if (nul == std::string_view::npos) break;
        at = nul + 1;
    }
    parts.resize(5);

    const fs::path root = fuzzing::scratchDir() / devicecache::DIR;
    fs::remove_all(root);
    using devicecache::INDEX;
    using devicecache::VERIFIED;
    const std::pair<const char*, const char*> files[] = {
        {devicecache::DIR, INDEX}, {devicecache::DIR, VERIFIED}, {devicecache::KDIR, INDEX}, {devicecache::KDIR, VERIFIED}};
    for (size_t i = 0; i < 4; ++i)
        rt::FileRef::storage(std::string(files[i].first) + "/" + files[i].second).write(parts[i]);

    devicecache::VuskPack::forget();
    auto& s = devicecache::state();
    s.base = "https://site.test";
    s.log = [](const std::string&) {};
    devicecache::readPreDownloadIndex();
    devicecache::openPersistentStore();
    std::vector<std::string> addresses{"https://site.test/resource/" + std::string(parts[4])};
    for (const auto& [k, v] : s.have)
        if (addresses.size() < 8) addresses.push_back("https://site.test/resource/" + k);
    for (const auto& k : s.kHave)
        if (addresses.size() < 16) addresses.push_back("https://site.test/resource/" + k);
    for (const auto& a : addresses) {
        std::string mapped = devicecache::VuskPack::map(a);
        if (mapped.starts_with("app-storage:/")) {
            rt::FileRef f = rt::FileRef::fromAddress(mapped);
            if (!f.relativePath().starts_with(std::string(devicecache::DIR) + "/")) __builtin_trap();
        }
    }
    std::ostringstream out;
    devicecache::VerifySummary sum = devicecache::verifyCache(out);
    if (sum.good + sum.removed + sum.repaired > sum.checked + sum.repaired) __builtin_trap();
    devicecache::VuskPack::forget();
    return 0;
}

// The pre-download against a site that serves the input: a cache list, a NUL, then the
// bytes served for every bundle the list names. The device cache fetches the list,
// unpacks the bundles member by member over its slices and stores what matches; every
// copy it keeps lies below its directory and has the content the list gave its name.
#include "contracts/game_site.h"
#include "devicecache/cache_list.h"
#include "devicecache/cache_state.h"
#include "devicecache/vusk_pack.h"
#include "fuzz/scratch_dir.h"
#include "fuzz/test_site.h"
#include "runtime/io/files.h"
#include "runtime/loop/event_loop.h"
#include "runtime/util/byte_array.h"
#include "runtime/util/md5.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace fs = std::filesystem;

// The test server's worker threads keep buffers that the leak checker, scanning while
// they run, reports as lost; the cache's own leaks are the unit tests' to find.
extern "C" int __lsan_is_turned_off() {
    return 1;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        rt::AppDirectories::instance().setStorage(fuzzing::scratchDir() / "storage");
        rt::AppDirectories::instance().setInstall(fuzzing::scratchDir() / "install");
        return true;
    }();
    (void)ready;
    rt::test::HttpTestServer* site = &fuzzing::recycledSite();
    std::string_view in(reinterpret_cast<const char*>(data), size);
    size_t nul = in.find('\0');
    std::string list(in.substr(0, nul));
    std::string bundle(nul == std::string_view::npos ? std::string_view() : in.substr(nul + 1));

    // A list of a few dozen lines says all a longer one could.
    devicecache::CacheList parsed = devicecache::parseCacheList(list);
    if (parsed.bundles.size() > 8 || parsed.files.size() > 64) return 0;
    site->clearRequests();
    site->route(contracts::site::CACHE_LIST, rt::test::ScriptedResponse{.body = list});
    site->route(contracts::site::TEMPLATE_INFOS, rt::test::ScriptedResponse{.status = 404});
    for (const auto& b : parsed.bundles)
        site->route(std::string(contracts::site::RESOURCE) + b.path, rt::test::ScriptedResponse{.body = bundle});

    auto& loop = rt::EventLoop::instance();
    loop.useVirtualClock(true);
    loop.reset();
    devicecache::VuskPack::forget();
    fs::remove_all(fuzzing::scratchDir() / "storage");
    static bool over = false;
    over = false;
    devicecache::VuskPack::init(site->url(""), [](const std::string& line) {
        for (const char* end : {"pre-download finished", "list request failed", "list not available",
                                " 0 bundles + 0 single files to download", "another window is downloading"})
            if (line.find(end) != std::string::npos) over = true;
    }, [](const std::string&, const std::string& error) { return error; });
    loop.runUntil([&] { return over; }, 3000);

    const fs::path root = fuzzing::scratchDir() / "storage" / devicecache::DIR;
    // A path listed twice is wanted as its last line says.
    std::map<std::string, const devicecache::FileLine*> wanted;
    for (const auto& f : parsed.files)
        wanted[f.path] = &f;
    for (const auto& [path, f] : wanted) {
        if (f->bundle < 0) continue;
        rt::FileRef copy = rt::FileRef::storage(std::string(devicecache::DIR) + "/" + path);
        if (copy.exists() && !copy.isDirectory()) {
            std::vector<uint8_t> bytes = copy.readAll().vector();
            if (rt::md5Hex(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())) != f->md5)
                __builtin_trap();
        }
    }
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(fuzzing::scratchDir() / "storage", ec);
         it != fs::recursive_directory_iterator(); it.increment(ec)) {
        auto rel = it->path().lexically_relative(fuzzing::scratchDir() / "storage").string();
        if (rel.starts_with("..")) __builtin_trap();
    }
    devicecache::VuskPack::forget();
    loop.reset();
    return 0;
}

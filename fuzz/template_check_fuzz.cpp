// The template revalidation against a site whose answer comes from the input: the
// first line is the entity tag kept from the last run, the second the status and
// entity tag of the answer, the rest its body. A copy is stored only whole, with the
// answer's tag, and a tag that could start another request header is never sent.
#include "devicecache/cache_state.h"
#include "devicecache/vusk_pack.h"
#include "fuzz/scratch_dir.h"
#include "fuzz/test_site.h"
#include "runtime/io/files.h"
#include "runtime/loop/event_loop.h"
#include "runtime/util/byte_array.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string_view line(std::string_view& in) {
    size_t nl = in.find('\n');
    std::string_view l = in.substr(0, nl);
    in = nl == std::string_view::npos ? std::string_view() : in.substr(nl + 1);
    return l;
}

} // namespace

// The test server's worker threads keep buffers that the leak checker, scanning while
// they run, reports as lost; the cache's own leaks are the unit tests' to find.
extern "C" int __lsan_is_turned_off() {
    return 1;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        rt::AppDirectories::instance().setStorage(fuzzing::scratchDir());
        rt::EventLoop::instance().useVirtualClock(false);
        return true;
    }();
    (void)ready;
    rt::test::HttpTestServer* site = &fuzzing::recycledSite();
    std::string_view in(reinterpret_cast<const char*>(data), size);
    std::string previousTag(line(in));
    std::string_view answer = line(in);
    const int status = answer.starts_with("304") ? 304 : 200;
    std::string tag(answer.substr(std::min<size_t>(answer.size(), 4)));
    std::string body(in);
    site->clearRequests();

    const fs::path kdir = fuzzing::scratchDir() / devicecache::KDIR;
    fs::remove_all(kdir);
    if (!previousTag.empty()) {
        rt::FileRef::storage(std::string(devicecache::KDIR) + "/" + devicecache::TEMPLATE).write("old");
        rt::FileRef::storage(std::string(devicecache::KDIR) + "/" + devicecache::TEMPLATE_TAG).write(previousTag);
    }
    rt::test::ScriptedResponse response{.status = status, .body = body};
    if (!tag.empty()) response.headers.push_back({"ETag", tag});
    site->route("/xml/tempinfos.xml", response);

    devicecache::VuskPack::forget();
    auto& s = devicecache::state();
    s.base = site->url("");
    s.log = [](const std::string&) {};
    s.kdirOpen = true;
    devicecache::checkTemplate();
    rt::EventLoop::instance().runUntil([&] { return s.inFlight.empty(); }, 5000);
    for (const auto& r : site->requests()) {
        std::string sent = r.header("if-none-match");
        if (sent.find_first_of("\r\n") != std::string::npos) __builtin_trap();
    }
    rt::FileRef stored = rt::FileRef::storage(std::string(devicecache::KDIR) + "/" + devicecache::TEMPLATE);
    if (status == 200 && stored.exists()) {
        // Compared as bytes: the text form drops a leading byte order mark.
        std::vector<uint8_t> kept = stored.readAll().vector();
        if (std::string(kept.begin(), kept.end()) != "old" && std::string(kept.begin(), kept.end()) != body)
            __builtin_trap();
    }
    devicecache::VuskPack::forget();
    return 0;
}

// COUNT files fetched through the load queue (eight ordinary lanes, the real HTTP
// client). Prints the wall time in milliseconds, like bench_net_baseline.
//   bench_loader_queue BASE_URL COUNT        (fetches BASE_URL/f/0000.bin ...)
#include "loader/LoaderManagerII.h"
#include "loader/LoaderSavingManager.h"
#include "runtime/loop/event_loop.h"
#include "runtime/net/http.h"
#include "runtime/util/byte_array.h"
#include "ui/ComponentSetting.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s BASE_URL COUNT\n", argv[0]);
        return 2;
    }
    std::string base = argv[1];
    int count = std::atoi(argv[2]);
    if (count <= 0) return 2;
    ui::ComponentSetting::REQUEST_PATH = base + "/";
    // The store is left without an index: the run measures the queue and the fetches.
    loader::LoaderSavingManager::OPEN_SHARED = false;
    auto& queue = loader::LoaderManagerII::instance();
    int done = 0;
    size_t bytes = 0, failed = 0;
    auto cb = loader::LoaderManagerII::completeCall([&](const loader::LoaderInfoPtr&, const rt::Value& c) {
        ++done;
        if (auto b = c.bytes())
            bytes += b->length();
        else
            ++failed;
    });
    // The engine's set-up (curl's global init) stays outside the timing, as in the baseline
    // and in bench_net_loader.
    (void)rt::httpStats();
    auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < count; ++i) {
        char path[64];
        std::snprintf(path, sizeof path, "/f/%04d.bin", i);
        queue.load(base + path, loader::LoaderInfo::BYTE_LOADER, 8, cb);
    }
    rt::EventLoop::instance().runUntil([&] { return done == count; }, 120000);
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    std::printf("%.1f ms (%d files, %zu bytes, %zu failed)\n", ms, done, bytes, failed);
    return done == count && failed == 0 ? 0 : 1;
}

// The runtime's HTTP loader fetching N files with P requests in flight, on the real
// clock of the event loop. Prints the wall time in milliseconds.
//   bench_net_loader BASE_URL COUNT PARALLEL
#include "runtime/loop/event_loop.h"
#include "runtime/net/http.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s BASE_URL COUNT PARALLEL\n", argv[0]);
        return 2;
    }
    std::string base = argv[1];
    int count = std::atoi(argv[2]);
    int parallel = std::atoi(argv[3]);
    if (count <= 0 || parallel <= 0 || parallel > 64) return 2;
    auto& loop = rt::EventLoop::instance();
    int next = 0, done = 0, failed = 0;
    size_t bytes = 0;
    std::vector<rt::HttpLoaderPtr> loaders;
    char name[32];
    auto startNext = [&](rt::HttpLoader& l) {
        if (next >= count) return;
        std::snprintf(name, sizeof name, "/f/%04d.bin", next++);
        l.load(std::make_shared<rt::HttpRequest>(base + name));
    };
    // The engine's set-up (curl's global init) stays outside the timing, as in the baseline.
    (void)rt::httpStats();
    auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < parallel; ++i) {
        auto l = std::make_shared<rt::HttpLoader>();
        l->dataFormat = "binary";
        rt::HttpLoader* raw = l.get();
        l->addEventListener("complete", [&, raw](rt::Event&) {
            bytes += raw->bodyBytes()->length();
            ++done;
            startNext(*raw);
        });
        l->addEventListener("ioError", [&, raw](rt::Event&) {
            ++failed;
            ++done;
            startNext(*raw);
        });
        loaders.push_back(l);
        startNext(*l);
    }
    loop.runUntil([&] { return done >= count; }, 120000);
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    std::printf("%.1f ms, %d files, %zu bytes, %d failed, %ld connections\n", ms, done, bytes, failed,
                rt::httpStats().connectsMade);
    return failed || done < count ? 1 : 0;
}

// The hook answers every load attempt of the loader: it must stay far below a
// microsecond for a copy already trusted, even with a large index. Hashing copies
// should run at the speed of the platform's MD5.
#include "devicecache/cache_state.h"
#include "devicecache/vusk_pack.h"

#include "runtime/io/files.h"
#include "runtime/loop/event_loop.h"
#include "runtime/util/md5.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <unistd.h>

namespace {

using namespace devicecache;

constexpr int kEntries = 100000;

std::string path(int i) {
    return "ui/set" + std::to_string(i % 97) + "/item" + std::to_string(i) + "_" + "1a2b3c4d" + ".png";
}

// 100,000 entries in every map, all trusted in this process, as after the first use.
void fill(bool persistent) {
    VuskPack::forget();
    auto& s = state();
    s.kdirOpen = true;
    s.wantArrived = true;
    const std::string md5 = "0123456789abcdef0123456789abcdef";
    for (int i = 0; i < kEntries; ++i) {
        std::string r = path(i);
        if (persistent) {
            s.kHave.insert(r);
            s.kSize[r] = 1000;
            s.kOk[r] = 1000;
            s.kTrustedNow.emplace(r, false);
        } else {
            s.want[r] = WantEntry{1000, md5, -1, 0, true};
            s.have[r] = md5;
            s.bOk[r] = md5;
        }
    }
}

void mapTrusted(benchmark::State& st, bool persistent) {
    fill(persistent);
    std::vector<std::string> addresses;
    for (int i = 0; i < 4096; ++i)
        addresses.push_back("http://127.0.0.1:8080/resource/" + path((i * 7919) % kEntries) + "?v=" + std::to_string(i));
    size_t i = 0;
    for (auto _ : st) {
        std::string answer = VuskPack::map(addresses[i++ & 4095]);
        benchmark::DoNotOptimize(answer);
    }
    VuskPack::forget();
}

void BM_MapPreDownloaded(benchmark::State& st) {
    mapTrusted(st, false);
}
void BM_MapPersistent(benchmark::State& st) {
    mapTrusted(st, true);
}
BENCHMARK(BM_MapPreDownloaded);
BENCHMARK(BM_MapPersistent);

// An address the cache does not hold: the loader's common case on a fresh device.
void BM_MapUnknown(benchmark::State& st) {
    fill(false);
    std::string address = "http://127.0.0.1:8080/client/config.xml?r=123";
    for (auto _ : st) {
        std::string answer = VuskPack::map(address);
        benchmark::DoNotOptimize(answer);
    }
    VuskPack::forget();
}
BENCHMARK(BM_MapUnknown);

// Hashing a copy as the trust tests and the verify command do, in bytes per second.
void BM_Md5(benchmark::State& st) {
    std::vector<std::uint8_t> bytes(size_t(st.range(0)), 0x5a);
    for (auto _ : st) {
        std::string hex = rt::md5Hex(bytes);
        benchmark::DoNotOptimize(hex);
    }
    st.SetBytesProcessed(int64_t(st.iterations()) * st.range(0));
}
BENCHMARK(BM_Md5)->Arg(16 * 1024)->Arg(1 << 20)->Arg(8 << 20);

} // namespace

BENCHMARK_MAIN();

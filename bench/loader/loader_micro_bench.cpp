// The queue's own cost per request, the version table of 100,000 entries, and a stored
// copy of 100 KB answered by the local file store.
#include "game-loader/Framework.h"
#include "loader/KeyValueBackend.h"
#include "loader/LoaderManagerII.h"
#include "loader/LoaderSavingManager.h"
#include "loader/Md5Versions.h"
#include "loader/VersionTable.h"
#include "version_table_fixture.h"
#include "loaderii/ByteFetcher.h"
#include "runtime/io/files.h"
#include "runtime/loop/event_loop.h"
#include "runtime/util/zlib.h"
#include "ui/ComponentSetting.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <map>
#include <unistd.h>

namespace {

// Fetches that never answer: every lane stays busy and every request waits.
class SilentFetcher : public loaderii::ByteFetcher {
public:
    void fetch(const std::string&, const std::string&, rt::HttpVariablesPtr,
               loaderii::FetchHandlers h) override {
        handlers_ = std::move(h);
    }
    void close() override { handlers_ = {}; }

private:
    loaderii::FetchHandlers handlers_;
};

// N requests queued behind busy lanes, then the queue drained by clearing: the cost of
// insertion in order and of removal. The addresses are "f/<i % distinct>.bin".
void queueInsertAndClear(benchmark::State& state, int n, int distinct) {
    loaderii::ByteFetcher::setFactory([] { return std::make_unique<SilentFetcher>(); });
    loader::LoaderSavingManager::OPEN_SHARED = false;
    std::vector<std::string> names;
    for (int i = 0; i < n; ++i)
        names.push_back("f/" + std::to_string(i % distinct) + ".bin");
    for (auto _ : state) {
        gameloader::Framework::current().loadQueue.reset();
        auto& q = loader::LoaderManagerII::instance();
        for (int i = 0; i < n; ++i)
            q.load(names[i], loader::LoaderInfo::BYTE_LOADER, 4 + (i % 5), {});
        q.clearLoaderInfoBypriority(4);
        benchmark::DoNotOptimize(q.waitingCount());
    }
    state.SetComplexityN(n);
    state.SetItemsProcessed(state.iterations() * n);
    gameloader::Framework::current().loadQueue.reset();
    loaderii::ByteFetcher::setFactory(nullptr);
}

void QueueInsertWhileLanesBusy(benchmark::State& state) {
    queueInsertAndClear(state, int(state.range(0)), int(state.range(0)));
}
BENCHMARK(QueueInsertWhileLanesBusy)
    ->RangeMultiplier(4)
    ->Range(500, 32000)
    ->Complexity()
    ->Unit(benchmark::kMillisecond);

// The same with every request for one address: one address with many waiting keys.
void QueueInsertOneAddress(benchmark::State& state) {
    queueInsertAndClear(state, int(state.range(0)), 1);
}
BENCHMARK(QueueInsertOneAddress)->Arg(500)->Arg(32000)->Unit(benchmark::kMillisecond);

// The yardstick for the line above: only making N requests with their addresses and
// dropping them again, no queue. What grows here with N is memory, not the queue.
void LoaderInfoMakeAndDrop(benchmark::State& state) {
    const int n = int(state.range(0));
    std::vector<std::string> names;
    for (int i = 0; i < n; ++i)
        names.push_back("f/" + std::to_string(i) + ".bin");
    std::vector<loader::LoaderInfoPtr> infos;
    for (auto _ : state) {
        infos.reserve(size_t(n));
        for (int i = 0; i < n; ++i) {
            auto info = std::make_shared<loader::LoaderInfo>();
            info->url = names[i];
            info->priority = 4 + (i % 5);
            infos.push_back(std::move(info));
        }
        benchmark::DoNotOptimize(infos.data());
        infos.clear();
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(LoaderInfoMakeAndDrop)->RangeMultiplier(4)->Range(500, 32000)->Unit(benchmark::kMillisecond);

// Both inflations, parsing and entering every entry into the version map.
void VersionTable100k(benchmark::State& state) {
    auto table = bench::versionTable(100000);
    ui::ComponentSetting::RESOURCE_PATH = bench::kVersionRoot;
    for (auto _ : state) {
        state.PauseTiming();
        ui::ComponentSetting::md5Dic.clear();
        state.ResumeTiming();
        Md5Versions::enterAll(loader::readVersionTable(table));
        benchmark::DoNotOptimize(ui::ComponentSetting::md5Dic.size());
    }
    ui::ComponentSetting::md5Dic.clear();
}
BENCHMARK(VersionTable100k)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// Answers every fetch from the loop with the body registered for its address.
class ReplyFetcher : public loaderii::ByteFetcher {
public:
    static inline std::map<std::string, rt::BytesPtr> bodies;
    void fetch(const std::string& url, const std::string&, rt::HttpVariablesPtr,
               loaderii::FetchHandlers h) override {
        handlers_ = std::move(h);
        auto body = bodies.count(url) ? bodies[url] : std::make_shared<rt::ByteArray>();
        rt::EventLoop::instance().post([this, body] {
            auto done = handlers_.complete;
            if (done) done(std::make_shared<rt::ByteArray>(body->vector()));
        });
    }
    void close() override { handlers_ = {}; }

private:
    loaderii::FetchHandlers handlers_;
};

// The whole table road through the queue: fetch, both inflations, parsing, and entering
// in slices over frames. Reports the longest slice; the budget is 40 ms per frame.
void VersionTablesOverFrames(benchmark::State& state) {
    auto& loop = rt::EventLoop::instance();
    loop.useVirtualClock(true);
    loader::LoaderSavingManager::OPEN_SHARED = false;
    ui::ComponentSetting::REQUEST_PATH = "http://site.test/";
    ui::ComponentSetting::RESOURCE_PATH = bench::kVersionRoot;
    auto table = std::make_shared<rt::ByteArray>(bench::versionTable(100000));
    ReplyFetcher::bodies = {{"http://site.test/client/code_md5.dat", std::make_shared<rt::ByteArray>()},
                            {"http://site.test/client/res_md5.dat", table}};
    loaderii::ByteFetcher::setFactory([] { return std::make_unique<ReplyFetcher>(); });
    double longest = 0;
    int slices = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ui::ComponentSetting::md5Dic.clear();
        gameloader::Framework::current().loadQueue.reset();
        state.ResumeTiming();
        bool done = false;
        auto v = Md5Versions::create(rt::Value::function("done", [&](rt::Args) -> rt::Value {
            done = true;
            return {};
        }));
        while (!done)
            loop.advance(40);
        longest = std::max(longest, v->longestSliceMs());
        slices = v->slices();
    }
    state.counters["longest_slice_ms"] = longest;
    state.counters["slices"] = slices;
    gameloader::Framework::current().loadQueue.reset();
    loaderii::ByteFetcher::setFactory(nullptr);
    ui::ComponentSetting::md5Dic.clear();
}
BENCHMARK(VersionTablesOverFrames)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// A stored copy of 100 KB in the runtime's stores on disk, asked for as the queue does.
void StoredCopy100KB(benchmark::State& state) {
    auto dir = std::filesystem::temp_directory_path() / ("vorna-bench-store-" + std::to_string(::getpid()));
    rt::AppDirectories::instance().setStorage(dir);
    auto& loop = rt::EventLoop::instance();
    loop.useVirtualClock(true);
    loader::LoaderSavingManager::releaseState();
    loader::LoaderSavingManager::setup();
    loader::LoaderSavingManager::checkCloseShardObject();
    auto body = std::make_shared<rt::ByteArray>(std::vector<uint8_t>(100 * 1024, 7));
    const std::string address = "http://cdn.test/resource/ui/big.png";
    loader::LoaderSavingManager::cacheFile(address, body, "1a2b3c4d");
    loader::LoaderSavingManager::saveFilesToLocal();
    loop.advance(500);
    for (auto _ : state) {
        auto copy = loader::LoaderSavingManager::loadCachedFile(address, "1a2b3c4d");
        if (!copy || copy->length() != body->length()) state.SkipWithError("no stored copy");
        benchmark::DoNotOptimize(copy);
    }
    loader::LoaderSavingManager::releaseState();
    std::filesystem::remove_all(dir);
}
BENCHMARK(StoredCopy100KB)->Unit(benchmark::kMicrosecond);

// An update list of 138 KB: versions nested inside each other over one set of files
// (once 266 MB, as every version kept every file below it), read and applied to an
// index of 2000 stored files.
void UpdateListNested138KB(benchmark::State& state) {
    std::string list = "<list>";
    int v = 0;
    for (; v < 1500; ++v)
        list += "<version from='" + std::to_string(v + 1) + "' to='" + std::to_string(v + 2) + "'>";
    for (int f = 0; list.size() < 138 * 1024 - 16 * 1500; ++f)
        list += "<file value='http://h/res/u/f" + std::to_string(f) + ".png'/>";
    for (int i = 0; i < v; ++i)
        list += "</version>";
    list += "</list>";
    auto backend = std::make_shared<loader::MemoryKeyValueBackend>();
    loader::KeyValueBackend::setCurrent(backend);
    for (auto _ : state) {
        state.PauseTiming();
        loader::LoaderSavingManager::releaseState();
        auto index = std::make_shared<rt::ValueMap>();
        for (int i = 0; i < 2000; ++i)
            index->set("res-u-g" + std::to_string(i) + "-png", "1a2b3c4d");
        index->set("version", 1);
        backend->getLocal(loader::LoaderSavingManager::INDEX_STORE_NAME, "/")->setData("data", index);
        loader::LoaderSavingManager::setup();
        state.ResumeTiming();
        benchmark::DoNotOptimize(loader::LoaderSavingManager::parseUpdate(rt::Value(list)));
    }
    state.counters["list_bytes"] = double(list.size());
    loader::LoaderSavingManager::releaseState();
    loader::KeyValueBackend::setCurrent(nullptr);
}
BENCHMARK(UpdateListNested138KB)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

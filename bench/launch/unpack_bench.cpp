// Unpacking an interface definitions package of 200 component sets (about 2 MB inflated)
// into the component factory, as the launch does before it starts the host; the target
// is under 50 ms. The inflate-and-read part alone is measured beside it.
#include "game-loader/Framework.h"
#include "ui/ComponentGroupManager.h"
#include "game-loader/launch/UiPackage.h"
#include "runtime/core/xml.h"
#include "runtime/util/zlib.h"
#include "ui/ComponentFactory.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

// Two hundred bodies of at least 10,240 bytes each give a little over 2,048,000 bytes before
// compression.
constexpr int SETS = 200;
constexpr size_t SET_BYTES = 10 * 1024;

// Grows one set by size, not by a count of components: the test runs before each append, so the
// last component may pass SET_BYTES, and the closing tags come on top. The set number leads each
// component's style name (panel3.0, panel3.1), so no two sets share one.
std::string componentSet(int index) {
    const std::string n = std::to_string(index);
    std::string s = "<style name=\"set" + n + "\"><sets>";
    for (int i = 0; s.size() < SET_BYTES; ++i) {
        const std::string id = n + "." + std::to_string(i);
        s += "<component stylename=\"panel" + id + "\" classname=\"com.brelwick.ui.core.Component\" x=\"" +
             std::to_string(i) + "\" y=\"" + std::to_string(i * 2) +
             "\" width=\"120\" height=\"40\" tipStyle=\"tip\" parentStyle=\"\"/>";
    }
    return s + "</sets></style>";
}

struct Package {
    std::vector<uint8_t> compressed;
    size_t inflated = 0;
};

// Built on the first call and kept. Both benchmarks call it ahead of their loops, so building and
// compressing stay out of the timing.
const Package& package() {
    static Package p = [] {
        std::vector<uint8_t> raw;
        for (int i = 0; i < SETS; ++i) {
            const std::string name = "set" + std::to_string(i) + ".xml";
            const std::string body = componentSet(i);
            // The name's length gets a single byte, so a name must stay within 255 bytes;
            // set199.xml has 10.
            raw.push_back(uint8_t(name.size()));
            raw.insert(raw.end(), name.begin(), name.end());
            // The body's length takes four bytes, highest first: 10300 is written as 00 00 28 3C.
            for (int shift : {24, 16, 8, 0})
                raw.push_back(uint8_t(uint32_t(body.size()) >> shift));
            raw.insert(raw.end(), body.begin(), body.end());
        }
        return Package{rt::zlibCompress(raw, 9), raw.size()};
    }();
    return p;
}

void UnpackIntoFactory(benchmark::State& state) {
    const Package& p = package();
    for (auto _ : state) {
        state.PauseTiming();
        // The factory is fetched after the resets but before the clock resumes, so getting it is
        // not measured.
        gameloader::Framework::current().componentGroups.reset();
        gameloader::Framework::current().componentFactory.reset();
        auto& factory = instance::ComponentFactory::Instance();
        state.ResumeTiming();
        size_t n = gameloader::unpackUiPackage(
            p.compressed,
            [&](const std::string&, std::string_view body) { factory.setup(rt::XmlValue::parse(body)); }, nullptr);
        benchmark::DoNotOptimize(n);
    }
    state.counters["inflated_bytes"] = double(p.inflated);
    state.counters["package_bytes"] = double(p.compressed.size());
}
BENCHMARK(UnpackIntoFactory)->Unit(benchmark::kMillisecond);

// Neither parses the bodies nor touches the factory, so the gap to UnpackIntoFactory is roughly
// the cost of those two steps.
void InflateAndReadEntries(benchmark::State& state) {
    const Package& p = package();
    for (auto _ : state) {
        auto inflated = rt::zlibInflate(p.compressed);
        auto entries = gameloader::readUiPackageEntries(inflated);
        benchmark::DoNotOptimize(entries.data());
    }
}
BENCHMARK(InflateAndReadEntries)->Unit(benchmark::kMillisecond);

} // namespace

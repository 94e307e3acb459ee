// One frame of the intro (four glows, the gate and the logo, the sweep) and one frame of
// the main loading screen with its background, bar and griffin: laid out and drawn at
// 1000 x 600, in turns with the display benchmark's plain Cairo baseline.
#include "baseline.h"
#include "scene.h"

#include "loading/MaxLoading.h"
#include "loading/PictureLoad.h"
#include "loading/SmallLoading.h"
#include "runtime/backend/headless/headless_stage.h"
#include "runtime/io/files.h"
#include "runtime/loop/event_loop.h"
#include "runtime/modules/code_loader.h"
#include "runtime/modules/module_trust.h"
#include "runtime/platform/platform.h"
#include "runtime/render/renderer.h"
#include "toplevel/StageReferance.h"
#include "ui/ComponentSetting.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>

namespace {

rt::EventLoop& loop() {
    return rt::EventLoop::instance();
}

// Gives up silently after 400 turns of the loop, so a caller must check afterwards whether what it
// waited for has happened.
void settle(const std::function<bool()>& done) {
    for (int i = 0; i < 400 && !done(); ++i)
        loop().runOnce(0);
}

// The stage and the site's art, as the client has them once the files have arrived.
struct LoadingStage {
    rt::HeadlessStage screen{1000, 600, 1000, 600};
    cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1000, 600);
    // Must stay declared after target: members are initialised in declaration order, and the
    // context is created on that surface.
    cairo_t* cr = cairo_create(target);

    LoadingStage() {
        loop().useVirtualClock(true);
        loop().reset();
        rt::Platform::instance().installHeadless();
        rt::AppDirectories::instance().setStorage(VORNA_SITE_FILES_DIR);
        ui::ComponentSetting::RESOURCE_PATH = "app-storage:/resource/";
        rt::ModuleTrust::instance().setInstallationDirectory(VORNA_INSTALL_DIR);
        screen.stage().setScaleMode("noScale");
        screen.stage().setAlign("TL");
        // The stage reference is shared by the whole process, so what an earlier benchmark left is
        // released before this stage is set.
        toplevel::StageReferance::releaseState();
        toplevel::StageReferance::setup(screen.stagePtr());
    }
    // The reference is released while screen still exists, since members are destroyed only after
    // this body has run.
    ~LoadingStage() {
        toplevel::StageReferance::releaseState();
        cairo_destroy(cr);
        cairo_surface_destroy(target);
    }
    // A copy would hold the same raw Cairo pointers and destroy them a second time.
    LoadingStage(const LoadingStage&) = delete;
    LoadingStage& operator=(const LoadingStage&) = delete;

    void draw() {
        rt::render::renderStage(screen.stage(), cr);
        cairo_surface_flush(target);
    }
    // Returns true only if "complete" arrived within settle's turns. The listener is added before
    // loadBytes, so an event sent during that call is caught too.
    static bool loadModule(const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        auto loader = std::make_shared<rt::CodeLoader>("bench");
        bool done = false;
        auto a = loader->contentLoaderInfo()->addEventListener("complete", [&](rt::Event&) { done = true; });
        loader->loadBytes(bytes);
        settle([&] { return done; });
        return done;
    }
};

// Sorts its own copy, so the caller's samples keep their order. An even count yields the upper of
// the two middle values: of four samples, the third smallest. No samples give 0.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Ours (`frame`, then a full draw) and the baseline in turns within each iteration.
void inTurns(benchmark::State& state, LoadingStage& stage, const std::function<void()>& frame) {
    bench::Baseline baseline(bench::makeScene(300));
    std::vector<double> ours, theirs;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        frame();
        stage.draw();
        auto t1 = std::chrono::steady_clock::now();
        baseline.draw();
        auto t2 = std::chrono::steady_clock::now();
        ours.push_back(std::chrono::duration<double>(t1 - t0).count());
        theirs.push_back(std::chrono::duration<double>(t2 - t1).count());
        // Only our share is reported as the benchmark's time; the baseline's shows up in the
        // counters alone.
        state.SetIterationTime(ours.back());
        benchmark::DoNotOptimize(cairo_image_surface_get_data(stage.target));
    }
    state.counters["ours_ms"] = median(ours) * 1000;
    state.counters["baseline_ms"] = median(theirs) * 1000;
    // A ratio of the two medians, not a median of ratios per pass: 6 ms against 4 ms gives 1.5.
    state.counters["ratio"] = median(ours) / median(theirs);
}

void BM_IntroFrame(benchmark::State& state) {
    LoadingStage stage;
    auto intro = loading::SmallLoading::Instance();
    intro->show(true);
    settle([&] { return !intro->introLoading(); });
    // After SkipWithError the measuring loop makes no pass, yet the function runs on, so dispose()
    // is still reached.
    if (!intro->gate() || !intro->brand()) state.SkipWithError("the intro's pictures did not load");
    // Frames between the logo's fade and the gate light, where everything moves.
    inTurns(state, stage, [&] {
        // From 600 the clock goes up in steps of 40 to 2320, the first value past the limit. The
        // next call resets the loop and, if that puts the clock below 600, jumps straight back to
        // 600. The advance is part of the measured time.
        if (loop().now() >= 2300) loop().reset();
        loop().advance(loop().now() < 600 ? 600 - loop().now() : 40);
        intro->drawIntroFrame();
    });
    intro->dispose();
}
BENCHMARK(BM_IntroFrame)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_MainLoadingFrame(benchmark::State& state) {
    LoadingStage stage;
    // The module is loaded before the screen is fetched and shown; its pictures are then waited
    // for separately, after show().
    if (!LoadingStage::loadModule(VORNA_SITE_FILES_DIR "/resource/ui/tr/swf/mainloading.vmod"))
        state.SkipWithError("the mainloading module did not load");
    auto main = loading::MaxLoading::Instance();
    main->show(stage.screen.stagePtr());
    settle([&] { return !main->picturesPending(); });
    if (!main->griffin() || !main->hdBg()) state.SkipWithError("the background or the griffin did not load");
    main->setProgress(60);
    // Kept outside the lambda so that it carries over from pass to pass: step 0 sets 20, step 59
    // sets 79, and step 60 starts again at 20.
    int step = 0;
    inTurns(state, stage, [&] {
        // The bar keeps moving: the total walks between 20 and 80.
        main->setProgress(20 + (step++ % 60));
        // Nothing in this measuring loop turns the event loop, so each pass asks for the layout
        // itself.
        main->layoutFrame();
    });
    // Hidden while the stage it was shown on still exists, as stage is destroyed at the end of
    // this function.
    main->hide();
}
BENCHMARK(BM_MainLoadingFrame)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

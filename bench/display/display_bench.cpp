// Rendering a stage of about 300 objects (gradient rounded rectangles, text
// fields, bitmaps, two glows), against the plain baseline in baseline.cpp; and
// drawing a display into 2000 x 2000 bitmap data with its colour bounds.
#include "baseline.h"
#include "scene.h"

#include "runtime/display/bitmap.h"
#include "runtime/display/filters.h"
#include "runtime/display/shape.h"
#include "runtime/display/sprite.h"
#include "runtime/display/stage.h"
#include "runtime/render/renderer.h"
#include "runtime/render/stage_renderer.h"
#include "runtime/text/text_field.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

namespace {

std::shared_ptr<rt::Sprite> buildTree(const bench::Scene& scene) {
    auto root = std::make_shared<rt::Sprite>();
    for (auto& p : scene.panels) {
        auto panel = std::make_shared<rt::Sprite>();
        panel->setX(p.x);
        panel->setY(p.y);
        for (auto& r : p.rects) {
            auto s = std::make_shared<rt::Shape>();
            rt::GradientSpec g;
            g.colors = {r.from & 0xFFFFFF, r.to & 0xFFFFFF};
            g.alphas = {1, 1};
            g.ratios = {0, 255};
            g.matrix = rt::gradientBox(r.w, r.h);
            s->graphics().beginGradientFill(g);
            s->graphics().drawRoundRect(0, 0, r.w, r.h, 2 * r.radius);
            s->graphics().endFill();
            s->setX(r.x);
            s->setY(r.y);
            panel->addChild(s);
        }
        if (p.glow) panel->setFilters({std::make_shared<rt::GlowFilter>(0xFFD480, 0.75, 10, 10, 1.6, 2)});
        root->addChild(panel);
    }
    auto pixels = std::make_shared<rt::BitmapData>(48, 48, true, 0xFF339944);
    for (auto& b : scene.bitmaps) {
        auto bmp = std::make_shared<rt::Bitmap>(pixels);
        bmp->setX(b.x);
        bmp->setY(b.y);
        root->addChild(bmp);
    }
    auto format = rt::TextFormat::create();
    format->font = "_sans";
    format->size = 13;
    for (auto& t : scene.texts) {
        auto tf = rt::TextField::create();
        tf->setDefaultTextFormat(format);
        tf->setAutoSize("left");
        tf->setText(t.text);
        tf->setX(t.x);
        tf->setY(t.y);
        root->addChild(tf);
    }
    return root;
}

// The scene's tree on a stage, drawn into an image surface of the stage's size.
struct BenchStage {
    bench::Scene scene;
    rt::Stage stage{bench::kWidth, bench::kHeight};
    std::shared_ptr<rt::Sprite> root;
    cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, bench::kWidth, bench::kHeight);
    cairo_t* cr = cairo_create(target);

    explicit BenchStage(int objects) : scene(bench::makeScene(objects)), root(buildTree(scene)) {
        stage.addChild(root);
    }
    ~BenchStage() {
        cairo_destroy(cr);
        cairo_surface_destroy(target);
    }
    BenchStage(const BenchStage&) = delete;
    BenchStage& operator=(const BenchStage&) = delete;

    // The first rectangle of a panel: moving it by a pixel gives the next frame a change.
    std::shared_ptr<rt::DisplayObject> firstOfPanel(int panel) const {
        return std::static_pointer_cast<rt::Sprite>(root->getChildAt(panel))->getChildAt(0);
    }
    void draw() {
        rt::render::renderStage(stage, cr);
        cairo_surface_flush(target);
    }
};

// A full redraw every time: each iteration nudges one rectangle so the stage has changed.
void BM_RenderStage(benchmark::State& state) {
    BenchStage b(int(state.range(0)));
    auto nudged = b.firstOfPanel(5);
    int i = 0;
    for (auto _ : state) {
        nudged->setX(double(i++ % 2));
        b.draw();
        benchmark::DoNotOptimize(cairo_image_surface_get_data(b.target));
    }
    state.counters["objects"] = double(b.scene.objectCount());
    state.counters["drawn"] = rt::render::stats().drawn;
    state.counters["cacheHits"] = rt::render::stats().cacheHits;
}
BENCHMARK(BM_RenderStage)->Arg(300)->Arg(600)->Arg(1200)->Unit(benchmark::kMillisecond);

// Ours and the baseline in turns within each iteration, so both see the same machine load;
// the reported time is ours, "ratio" is ours over the baseline's.
void BM_RenderStageVsBaselineInTurns(benchmark::State& state) {
    BenchStage b(int(state.range(0)));
    bench::Baseline baseline(b.scene);
    auto nudged = b.firstOfPanel(5);
    std::vector<double> ours, theirs;
    int i = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        nudged->setX(double(i++ % 2));
        b.draw();
        auto t1 = std::chrono::steady_clock::now();
        baseline.draw();
        auto t2 = std::chrono::steady_clock::now();
        ours.push_back(std::chrono::duration<double>(t1 - t0).count());
        theirs.push_back(std::chrono::duration<double>(t2 - t1).count());
        state.SetIterationTime(ours.back());
    }
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0 : v[v.size() / 2];
    };
    state.counters["baseline_ms"] = median(theirs) * 1000;
    state.counters["ratio"] = median(ours) / median(theirs);
    state.counters["objects"] = double(b.scene.objectCount());
}
BENCHMARK(BM_RenderStageVsBaselineInTurns)
    ->Arg(300)
    ->Arg(600)
    ->Arg(1200)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The same with a glowing panel changing every frame, so its filter runs each time.
void BM_RenderStageGlowChanging(benchmark::State& state) {
    BenchStage b(300);
    auto inGlow = b.firstOfPanel(0);
    int i = 0;
    for (auto _ : state) {
        inGlow->setX(double(i++ % 2));
        b.draw();
        benchmark::DoNotOptimize(cairo_image_surface_get_data(b.target));
    }
}
BENCHMARK(BM_RenderStageGlowChanging)->Unit(benchmark::kMillisecond);

// Frames as a backend draws them: one rectangle moves, only its old and new areas are redrawn.
void BM_RenderStageDamageOnly(benchmark::State& state) {
    BenchStage b(int(state.range(0)));
    rt::render::StageRenderer renderer;
    renderer.render(b.stage);
    auto nudged = b.firstOfPanel(5);
    int i = 0;
    for (auto _ : state) {
        nudged->setX(double(i++ % 2));
        benchmark::DoNotOptimize(renderer.render(b.stage));
    }
    double area = 0;
    for (auto& d : renderer.lastDamage())
        area += d.width * d.height;
    state.counters["objects"] = double(b.scene.objectCount());
    state.counters["damaged_px"] = area;
    state.counters["drawn"] = rt::render::stats().drawn;
    state.counters["culled"] = rt::render::stats().culled;
}
BENCHMARK(BM_RenderStageDamageOnly)->Arg(300)->Arg(1200)->Unit(benchmark::kMillisecond);

// The same frame with only the moved panel in its corner of the window: every other
// object is on screen but outside the damage, so the cost should not grow with them.
void BM_RenderStageDamageOnlyOthersElsewhere(benchmark::State& state) {
    BenchStage b(int(state.range(0)));
    auto panel = b.root->getChildAt(5);
    panel->setX(10);
    panel->setY(10);
    const rt::RectF corner{0, 0, 320, 160};
    for (int i = 0; i < b.root->numChildren(); ++i) {
        auto c = b.root->getChildAt(i);
        if (c != panel && c->getBounds(b.root.get()).intersects(corner)) c->setY(c->y() + 200);
    }
    rt::render::StageRenderer renderer;
    renderer.render(b.stage);
    auto nudged = b.firstOfPanel(5);
    int i = 0;
    for (auto _ : state) {
        nudged->setX(double(i++ % 2));
        benchmark::DoNotOptimize(renderer.render(b.stage));
    }
    state.counters["objects"] = double(b.scene.objectCount());
    state.counters["drawn"] = rt::render::stats().drawn;
    state.counters["culled"] = rt::render::stats().culled;
}
BENCHMARK(BM_RenderStageDamageOnlyOthersElsewhere)->Arg(300)->Arg(1200)->Arg(4800)->Unit(benchmark::kMillisecond);

// A display drawn at its origin into 2000 x 2000 bitmap data, then the bounds of what is not transparent.
void BM_DrawInto2000AndColorBounds(benchmark::State& state) {
    bench::Scene scene = bench::makeScene(300);
    auto root = buildTree(scene);
    for (auto _ : state) {
        auto bd = std::make_shared<rt::BitmapData>(2000, 2000, true, 0);
        bd->draw(*root);
        benchmark::DoNotOptimize(bd->getColorBoundsRect(0xFF000000, 0, false));
        bd->dispose();
    }
}
BENCHMARK(BM_DrawInto2000AndColorBounds)->Unit(benchmark::kMillisecond);

} // namespace

// The component framework's speed targets: setup of a 2000-style set, creat of a component
// with a three-deep parentStyle chain and 15 properties, and a frame in which 1000
// components each change three properties inside a bracket.
#include "instance/ComponentFactory.h"
#include "runtime/core/definition_space.h"
#include "ui/core/Component.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// A control with a few properties of its own that counts its layout passes.
class BenchWidget : public ui::Component {
    VORNA_OBJECT(BenchWidget, ui::Component)
public:
    double a = 0, b = 0, c = 0;
    int d = 0, e = 0;
    std::string f;
    static inline long passes = 0;

protected:
    void onProppertiesUpdate() override {
        Component::onProppertiesUpdate();
        ++passes;
    }
};

VORNA_DEFINE_CLASS(BenchWidget, "bench.ui.BenchWidget") {
    cls.constructor<>()
        .variable("a", &BenchWidget::a)
        .variable("b", &BenchWidget::b)
        .variable("c", &BenchWidget::c)
        .variable("d", &BenchWidget::d)
        .variable("e", &BenchWidget::e)
        .variable("f", &BenchWidget::f);
}

void adopt() {
    static bool done = [] {
        rt::DefinitionSpace::shared().adoptPendingClasses();
        return true;
    }();
    (void)done;
}

// 2000 styles: 1900 components (every tenth inherits), 50 sets and 50 bitmap entries.
std::string bigSet(int round) {
    std::string s = "<style name=\"big" + std::to_string(round) + "\"><sets>";
    for (int i = 0; i < 50; ++i)
        s += "<set stylename=\"s" + std::to_string(i) +
             "\" type=\"vorna.filters.GlowFilter\" args=\"0x112233,1,5,5,3\"/>";
    s += "</sets><components>";
    for (int i = 0; i < 1900; ++i) {
        s += "<component stylename=\"c" + std::to_string(i) + "\" classname=\"bench.ui.BenchWidget\" x=\"" +
             std::to_string(i % 300) + "\" y=\"4\" width=\"120\" height=\"30\" a=\"1.5\" f=\"label\"";
        if (i % 10 == 1) s += " parentStyle=\"c" + std::to_string(i - 1) + "\"";
        s += "/>";
    }
    s += "</components><bitmaps>";
    for (int i = 0; i < 50; ++i)
        s += "<bitmapData resourceLink=\"art.B" + std::to_string(i) + "\" width=\"32\" height=\"32\"/>";
    return s + "</bitmaps></style>";
}

void BM_SetupComponentSet2000(benchmark::State& state) {
    adopt();
    const std::string text = bigSet(0);
    for (auto _ : state) {
        state.PauseTiming();
        instance::ComponentFactory::resetForTests();
        state.ResumeTiming();
        instance::ComponentFactory::Instance().setupText(text);
    }
}
BENCHMARK(BM_SetupComponentSet2000)->Unit(benchmark::kMillisecond);

const char* kChain = R"(<style name="chain"><components>
  <component stylename="grand" classname="bench.ui.BenchWidget" a="1" b="2" c="3" d="4" e="5"/>
  <component stylename="parent" parentStyle="grand" f="text" width="100" height="20" tipGapV="2" tipGapH="3"/>
  <component stylename="child" parentStyle="parent" x="10" y="20" tipStyle="tip.Style" isFollowMouse="false"/>
</components></style>)";

void BM_CreatThreeDeepChain15Properties(benchmark::State& state) {
    adopt();
    instance::ComponentFactory::resetForTests();
    auto& factory = instance::ComponentFactory::Instance();
    factory.setupText(kChain);
    factory.creat("child").as<ui::Component>()->dispose(); // the first flattens the chain
    for (auto _ : state) {
        auto made = factory.creat("child");
        benchmark::DoNotOptimize(made);
        state.PauseTiming();
        made.as<ui::Component>()->dispose();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CreatThreeDeepChain15Properties)->Unit(benchmark::kMicrosecond);

// One frame: 1000 components each change three properties in one bracket.
void BM_FrameOf1000ComponentsChangingThree(benchmark::State& state) {
    adopt();
    std::vector<std::shared_ptr<BenchWidget>> widgets;
    for (int i = 0; i < 1000; ++i)
        widgets.push_back(std::make_shared<BenchWidget>());
    double v = 1;
    long framesRun = 0;
    BenchWidget::passes = 0;
    for (auto _ : state) {
        v += 1;
        for (auto& w : widgets) {
            w->beginChanges();
            w->setWidth(v);
            w->setHeight(v);
            w->setTipGapV(int(v));
            w->commitChanges();
        }
        ++framesRun;
    }
    state.counters["passes_per_component"] = double(BenchWidget::passes) / double(framesRun * 1000);
}
BENCHMARK(BM_FrameOf1000ComponentsChangingThree)->Unit(benchmark::kMillisecond);

} // namespace

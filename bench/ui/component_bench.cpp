// The component framework's speed targets: setup of a 2000-style set, creat of a component
// with a three-deep parentStyle chain and 15 properties, a frame in which 1000 components
// each change three properties inside a bracket, a pointer move over 200 buttons and one
// frame of a shine over a 400 x 300 display.
#include "game-loader/Framework.h"
#include "ui/ComponentGroupManager.h"
#include "effect/Effects.h"
#include "runtime/backend/headless/headless_stage.h"
#include "runtime/core/definition_space.h"
#include "toplevel/StageReferance.h"
#include "ui/ComponentFactory.h"
#include "ui/controls/BaseButton.h"
#include "ui/core/Component.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// A control with a few properties of its own that counts its layout passes.
class BenchWidget : public ui::Component {
    VORNA_OBJECT(BenchWidget, ui::Component)
public:
    // Registered as variables under the same names below, which is how style attributes such as
    // a="1.5" or f="label" find them.
    double a = 0, b = 0, c = 0;
    int d = 0, e = 0;
    std::string f;
    // One counter for all widgets and all benchmarks, so whoever reads it must set it to zero
    // first.
    static inline long passes = 0;

protected:
    void onProppertiesUpdate() override {
        // The base class does its own update first; the count then goes up once per pass, however
        // many properties changed in it.
        Component::onProppertiesUpdate();
        ++passes;
    }
};

// The class name and the variable names are the strings the style texts use in classname and in
// their attributes; renaming one side alone breaks the link.
VORNA_DEFINE_CLASS(BenchWidget, "bench.ui.BenchWidget") {
    cls.constructor<>()
        .variable("a", &BenchWidget::a)
        .variable("b", &BenchWidget::b)
        .variable("c", &BenchWidget::c)
        .variable("d", &BenchWidget::d)
        .variable("e", &BenchWidget::e)
        .variable("f", &BenchWidget::f);
}

// The static's initialiser runs on the first call only, so later calls cost next to nothing. Each
// benchmark that needs the classes calls it itself and so works when it is run alone or in another
// order.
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
        // Component 11 inherits from c10, 21 from c20. A parent's number always ends in 0 and such
        // a component has no parent of its own, so these chains are one step deep, and the parent
        // is always written before its heir. That makes 190 heirs among the 1900.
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
        // Both are dropped with the clock stopped, so every iteration sets the whole text up from
        // nothing and does not meet the set left by the one before.
        gameloader::Framework::current().componentGroups.reset();
        gameloader::Framework::current().componentFactory.reset();
        state.ResumeTiming();
        instance::ComponentFactory::Instance().setupText(text);
    }
}
BENCHMARK(BM_SetupComponentSet2000)->Unit(benchmark::kMillisecond);

// Only grand names a class, so child gets it through both links. The three styles set different
// attributes, a to e, then f with size and tip gaps, then position and tip settings, so none
// overrides another and the made component needs all three.
const char* kChain = R"(<style name="chain"><components>
  <component stylename="grand" classname="bench.ui.BenchWidget" a="1" b="2" c="3" d="4" e="5"/>
  <component stylename="parent" parentStyle="grand" f="text" width="100" height="20" tipGapV="2" tipGapH="3"/>
  <component stylename="child" parentStyle="parent" x="10" y="20" tipStyle="tip.Style" isFollowMouse="false"/>
</components></style>)";

void BM_CreatThreeDeepChain15Properties(benchmark::State& state) {
    adopt();
    gameloader::Framework::current().componentGroups.reset();
    gameloader::Framework::current().componentFactory.reset();
    // Fetched after the resets, since a reference taken earlier could belong to the factory they
    // dropped.
    auto& factory = instance::ComponentFactory::Instance();
    factory.setupText(kChain);
    factory.creat("child").as<ui::Component>()->dispose(); // the first flattens the chain
    for (auto _ : state) {
        auto made = factory.creat("child");
        benchmark::DoNotOptimize(made);
        // Disposal is kept out of the figure, which is meant for creat.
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
    // Grows by one a frame, so all three setters get a value that differs from the last; a
    // repeated value could let a setter skip its work. It stays whole, so int(v) loses nothing.
    double v = 1;
    long framesRun = 0;
    // Cleared once the widgets exist, so passes from their construction or from an earlier run are
    // not counted.
    BenchWidget::passes = 0;
    for (auto _ : state) {
        v += 1;
        for (auto& w : widgets) {
            // The bracket is what is being measured: the three changes are meant to share one
            // layout pass at commitChanges.
            w->beginChanges();
            w->setWidth(v);
            w->setHeight(v);
            w->setTipGapV(int(v));
            w->commitChanges();
        }
        ++framesRun;
    }
    // Near 1 when the bracket joins the changes, near 3 if each setter caused a pass of its own.
    // The 1000 must match the number of widgets made above.
    state.counters["passes_per_component"] = double(BenchWidget::passes) / double(framesRun * 1000);
}
BENCHMARK(BM_FrameOf1000ComponentsChangingThree)->Unit(benchmark::kMillisecond);

} // namespace

// --- controls and effects ---

namespace {

// A stage of 200 buttons with opaque-pixel hit areas; the pointer moves across them.
void BM_PointerMoveOver200Buttons(benchmark::State& state) {
    adopt();
    gameloader::Framework::current().componentGroups.reset();
    gameloader::Framework::current().componentFactory.reset();
    auto& factory = instance::ComponentFactory::Instance();
    factory.setupText(R"(<style name="buttons"><components>
      <component stylename="b" classname="com.brelwick.ui.controls.BaseButton" backStyle="bench.art.Face"
                 transparentEnable="true"/></components></style>)");
    rt::HeadlessStage screen(1000, 600);
    toplevel::StageReferance::setup(screen.stagePtr());
    std::vector<std::shared_ptr<ui::BaseButton>> buttons;
    for (int i = 0; i < 200; ++i) {
        // The style has to name a BaseButton or a class derived from it; for anything else the
        // cast gives null, and the next line uses the result unchecked.
        auto b = std::dynamic_pointer_cast<ui::BaseButton>(factory.creatComponentByStylename("b"));
        // A grid of 20 columns and 10 rows: button 199 lands at 950, 540, and with a 40-pixel face
        // it ends at 990, 580, inside the 1000 x 600 stage. The 10 and 20 pixel gaps let the
        // pointer leave a button as well as enter one.
        b->move((i % 20) * 50, (i / 20) * 60);
        screen.stage().addChild(b);
        buttons.push_back(b);
    }
    double x = 0;
    for (auto _ : state) {
        // Steps 7, 14 and so on to 1001, then starts again at 0.
        x = x >= 999 ? 0 : x + 7;
        // The row follows from x: 7 gives 7 % 5 = 2 and y = 145, 14 gives 4 and y = 265. Most
        // moves thus change row as well as column, within the upper five rows.
        screen.move(x, 25 + (int(x) % 5) * 60);
    }
    // The buttons are disposed of while the stage and its shared state still exist.
    for (auto& b : buttons)
        b->dispose();
    toplevel::StageReferance::releaseState();
}

// A 40 x 40 round face, opaque inside the circle only.
class Face : public rt::BitmapData {
    VORNA_OBJECT(Face, rt::BitmapData)
public:
    // The two arguments are ignored and the size is always 40 x 40; they are there to fit the
    // two-int constructor registered below. The bitmap starts fully transparent.
    Face(int, int) : rt::BitmapData(40, 40, true, 0) {
        // The centre lies between pixels 19 and 20, and 400 is the radius of 20 squared. Pixel (0,
        // 19) gives 380.5 and is painted; the corner (0, 0) gives 760.5 and stays transparent, so
        // a pointer there is over the bitmap's box but not over an opaque pixel.
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x)
                if ((x - 19.5) * (x - 19.5) + (y - 19.5) * (y - 19.5) < 400) setPixel32(x, y, 0xFF808080);
    }
};

} // namespace

// The name has to equal the backStyle in the buttons' style, which is how they come to use this
// face.
VORNA_DEFINE_CLASS(Face, "bench.art.Face") {
    cls.constructor<int, int>();
}

namespace {

BENCHMARK(BM_PointerMoveOver200Buttons)->Unit(benchmark::kMicrosecond);

// One frame of a band sweeping over a 400 x 300 display, without drawing the stage.
void BM_ShineFrameOver400x300(benchmark::State& state) {
    adopt();
    auto target = std::make_shared<rt::Sprite>();
    target->graphics().beginFill(0x4080C0);
    target->graphics().drawRect(0, 0, 400, 300);
    gameloader::Framework::current().effects.reset();
    // The cast is unchecked and holds only because the type asked for is SHINER_ANIMATION; asking
    // for another type means changing the cast too.
    auto shine = std::static_pointer_cast<effect::ShinerAnimation>(effect::EffectManager::Instance().creatEffect(
        effect::EffectTypes::SHINER_ANIMATION, target, {rt::Value::map()}));
    shine->play();
    // Frames are advanced by hand: the target is on no stage and no event loop runs, so only the
    // effect's own work is timed.
    for (auto _ : state)
        shine->advance();
    // Clears the effects again, so this shine does not stay behind for a later run.
    gameloader::Framework::current().effects.reset();
}
BENCHMARK(BM_ShineFrameOver400x300)->Unit(benchmark::kMicrosecond);

} // namespace

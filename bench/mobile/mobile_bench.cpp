// One tick of each poll of the phone adaptations, on a 2400 x 1080 stage whose tree holds
// 2000 display objects: the city HUD's layout (clean mode on, so every layer is walked),
// the right-hand interface fit, the mounts frame's label walk and the battle dock fit; and
// the text fix's look at every game text it knows, which it does at the end of each frame.
#include "performance/AndroidCityHud.h"
#include "performance/hud_fixes.h"
#include "performance/yazi/AndroidYazi.h"
#include "toplevel/StageReferance.h"

#include "runtime/backend/headless/headless_stage.h"
#include "runtime/loop/event_loop.h"
#include "runtime/platform/runtime_facts.h"
#include "runtime/tests/support/display_stand_ins.h"
#include "runtime/tests/support/host_definitions.h"
#include "runtime/text/text_field.h"

#include <benchmark/benchmark.h>

namespace {

using rt::test::box;

// 2000 objects: ten layers of 20 panels of 9 children each, plus the host's pieces.
struct Tree {
    // Members are destroyed in reverse order of declaration, so the stage, declared first, goes
    // last and is still there while the hud, the layers and the host's definitions are torn down.
    std::unique_ptr<rt::HeadlessStage> screen;
    rt::test::HostDefinitions host;
    std::vector<std::shared_ptr<rt::Sprite>> layers;
    std::shared_ptr<rt::Sprite> mounts;
    std::shared_ptr<performance::AndroidCityHud> hud;

    Tree() {
        // Clock and platform are set before the stage and the hud are built, so both are in force
        // for whatever construction reads.
        rt::EventLoop::instance().useVirtualClock(true);
        rt::RuntimeFacts::instance().setPlatform(rt::PlatformKind::Android);
        screen = std::make_unique<rt::HeadlessStage>(2400, 1080);
        screen->stage().setScaleMode("noScale");
        screen->stage().setAlign("TL");
        toplevel::StageReferance::setup(screen->stagePtr());
        // Counts for the loops: 10 layers x 20 panels x 9 children is 1800 leaves, plus 200 panels
        // and the 10 layers, 2010 objects before the host's pieces.
        for (int l = 0; l < 10; ++l) {
            auto layer = std::make_shared<rt::Sprite>();
            for (int p = 0; p < 20; ++p) {
                auto panel = box(p * 100, l * 90, 90, 80);
                for (int c = 0; c < 8; ++c) panel->addChild(box(c * 10, 0, 8, 8));
                auto label = rt::TextField::create();
                // The text depends on the panel alone, "0/100/100" to "19/100/100", so the 200
                // labels share 20 different texts, each found once in every layer.
                label->setText(std::to_string(p) + "/100/100");
                panel->addChild(label);
                layer->addChild(panel);
            }
            toplevel::StageReferance::layoutRoot()->addChild(layer);
            layers.push_back(layer);
        }
        // An alias for a layer and not a copy: what BM_MountLabelWalk sets on it stays on the
        // shared tree.
        mounts = layers[5];
        auto toolBar = box(1700, 990, 690, 80);
        toolBar->addChild(box(20, 10, 60, 60, "mainToolBar.PayBtn"));
        auto chat = box(10, 820, 400, 250);
        auto down = box(360, 215, 30, 30);
        chat->addChild(down);
        // The button is a child of the chat as well as its property, so a walk of the display list
        // and a lookup by name reach the same object.
        chat->set("downBtn", rt::Value(rt::ObjectPtr(down)));
        auto view = box(2100, 250, 300, 400);
        view->addChild(box(0, 0, 40, 40));
        view->addChild(box(0, 50, 20, 20, "taskTrace.HideBtn"));
        auto tracker = std::make_shared<rt::Sprite>();
        tracker->addChild(view);
        tracker->set("taskTraceView", rt::Value(rt::ObjectPtr(view)));
        tracker->set("isLoaded", true);
        auto smallMap = box(2000, 0, 400, 300);
        smallMap->addChild(box(380, 0, 30, 30, "smallMap.SetBtn"));
        // The four pieces join layer 4 after its 20 panels and so lie above them; the layer ends
        // up with 24 children.
        for (auto& piece : {toolBar, chat, tracker, smallMap}) layers[4]->addChild(piece);
        auto& bar = host.defineWithStatic("ui.maintoolbar.MainToolBar", "instance", rt::Value(rt::ObjectPtr(toolBar)));
        bar.declareStatic("ISINIT", true);
        host.defineWithStatic("mainBar.ChatBar", "instance", rt::Value(rt::ObjectPtr(chat)));
        host.defineWithStatic("ui.tasktracebar.TaskTraceBar", "instance", rt::Value(rt::ObjectPtr(tracker)));
        host.defineWithStatic("mainBar.SmallMapBar", "instance", rt::Value(rt::ObjectPtr(smallMap)));
        rt::Value scenes = rt::Value::map();
        scenes.set("currentType", "CASTLE_SCENE");
        host.defineWithStatic("zeltu.scene.SceneManager", "instance", scenes);
        rt::Value layerManager = rt::Value::map();
        // The function keeps this, so the Tree must stay at one address for as long as the
        // definition can be called; the static in tree() sees to that.
        layerManager.set("getLayerByType", rt::Value::function("g", [this](rt::Args a) -> rt::Value {
                             // A call without arguments becomes -1 and gives null, as does 10 or
                             // more; 4 gives the layer that holds the host's pieces.
                             const int type = a.empty() ? -1 : a[0].toInt();
                             if (type < 0 || type >= 10) return rt::Value(nullptr);
                             return rt::Value(rt::ObjectPtr(layers[size_t(type)]));
                         }));
        host.defineWithStatic("com.brelwick.ui.LayerManager", "Instance", layerManager);
        // Created last, when the layers are filled and every host definition it may look up is in
        // place.
        hud = performance::AndroidCityHud::create(screen->stagePtr(), rt::DefinitionSpace::sharedPtr(),
                                                  [] { return std::string("en"); }, nullptr);
    }
    ~Tree() {
        // This body runs before any member is destroyed, so the hud is disposed of and the shared
        // stage state released while the stage still exists.
        hud->dispose();
        toplevel::StageReferance::releaseState();
    }
};

// Built on the first call and shared by all the benchmarks here. Each calls it before its loop,
// which keeps construction out of the timing, but a change one of them leaves behind is seen by
// the next.
Tree& tree() {
    static Tree t;
    return t;
}

void BM_HudLayoutCleanMode(benchmark::State& state) {
    auto& t = tree();
    t.hud->setClean(true);
    for (auto _ : state) t.hud->layout();
    // Put back because the tree is shared: BM_HudLayout would otherwise measure the clean mode
    // too.
    t.hud->setClean(false);
}
BENCHMARK(BM_HudLayoutCleanMode)->Unit(benchmark::kMillisecond);

void BM_HudLayout(benchmark::State& state) {
    auto& t = tree();
    for (auto _ : state) t.hud->layout();
}
BENCHMARK(BM_HudLayout)->Unit(benchmark::kMillisecond);

void BM_RightHudFit(benchmark::State& state) {
    // Called for its construction alone: fitRightHud is static and works on the stage that Tree's
    // constructor handed to StageReferance.
    tree();
    for (auto _ : state) toplevel::StageReferance::fitRightHud();
}
BENCHMARK(BM_RightHudFit)->Unit(benchmark::kMillisecond);

void BM_MountLabelWalk(benchmark::State& state) {
    auto& t = tree();
    // A mounts frame that holds a fifth of the tree.
    t.mounts->set("stylename", "mounts.MountsFrame");
    // The fixes are told of the frame by hand, after its style name is set, so the name is already
    // there when they look at it.
    t.hud->fixes().onDisplayChange(*t.mounts, true);
    for (auto _ : state) t.hud->fixes().refreshMountLabels();
}
BENCHMARK(BM_MountLabelWalk)->Unit(benchmark::kMillisecond);

// The tree's 200 labels lie in the game viewport; after the first frame they are settled.
void BM_TextFixFrame(benchmark::State& state) {
    auto& t = tree();
    rt::RuntimeFacts::instance().setScreenDpi(420);
    auto fix = std::make_shared<yazi::AndroidYazi>();
    t.screen->stage().addChild(fix);
    // The first pass over the labels happens here, outside the timing, so the loop measures the
    // steady state.
    fix->refresh();
    for (auto _ : state) benchmark::DoNotOptimize(fix->refresh());
    // Reported so that a reader can tell whether the fix really knew the labels; a fast time with
    // few fields would mean little.
    state.counters["fields"] = double(fix->knownFields());
    t.screen->stage().removeChild(fix);
}
BENCHMARK(BM_TextFixFrame)->Unit(benchmark::kMillisecond);

} // namespace

/*
 * Runs the performance panel against a small host game on a headless stage and checks where it
 * sits, what it says, what it switches and stores, and when it hides. start() builds the stage,
 * the host and the panel in that order, then moves the loop's clock on so that the panel can
 * attach; the tests act on the panel after that. Storage, screen density and language are
 * process-wide, so SetUp points storage at an empty directory and TearDown puts density and
 * language back. A new run of the app is played by dropping the panel and adding another one to
 * the stage.
 */
#include "performance/AndroidCityHud.h"
#include "performance/AndroidPerformance.h"
#include "performance/tests/host_fixture.h"

#include "runtime/events/error_scope.h"
#include "runtime/io/files.h"
#include "runtime/modules/application_info.h"
#include "runtime/modules/code_loader.h"
#include "runtime/modules/container.h"
#include "runtime/modules/module_trust.h"
#include "runtime/platform/runtime_facts.h"
#include "runtime/store/key_value_store.h"
#include "runtime/text/text_field.h"
#include "runtime/tests/support/test_runtime.h"

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using performance::AndroidPerformance;

namespace {

// Members are built in this order and destroyed in reverse: loop refers into runtime, and runtime
// outlives the stage and the panel.
struct Panel : ::testing::Test {
    rt::test::TestRuntime runtime;
    rt::EventLoop& loop = runtime.loop();
    fs::path storage;
    std::unique_ptr<rt::HeadlessStage> screen;
    performance::test::HostGame host;
    std::shared_ptr<AndroidPerformance> panel;

    void SetUp() override {
        // Process id and test name keep parallel runs apart. A directory left by an earlier
        // process with the same id is emptied first, since a stored image quality would change
        // what the panel starts with.
        storage = fs::temp_directory_path() /
                  ("vorna-panel-" + std::to_string(::getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(storage);
        fs::create_directories(storage);
        rt::AppDirectories::instance().setStorage(storage);
    }
    void TearDown() override {
        // The panel leaves the stage while the stage still exists, so its removal handling runs
        // before screen is destroyed.
        if (panel && panel->parent()) panel->parent()->removeChild(panel);
        panel.reset();
        screen.reset();
        rt::RuntimeFacts::instance().setScreenDpi(96);
        rt::RuntimeFacts::instance().setLanguage("en");
        fs::remove_all(storage);
    }
    // The density is set before the panel exists, because its first layout depends on it. Without
    // the host the panel finds no game to attach to.
    void start(int w, int h, double dpi, bool withHost = true) {
        rt::RuntimeFacts::instance().setScreenDpi(dpi);
        screen = std::make_unique<rt::HeadlessStage>(w, h);
        screen->stage().setScaleMode("noScale");
        screen->stage().setAlign("TL");
        if (withHost) host.build(screen->stage(), w, h);
        panel = std::make_shared<AndroidPerformance>();
        screen->stage().addChild(panel);
        loop.advance(500);
    }
    // Child 0 of a button is its background and child 1 its text field. A child of another type
    // gives an empty string, and an index past the last button throws.
    std::string label(size_t i) {
        auto field = std::dynamic_pointer_cast<rt::TextField>(panel->buttons().at(i)->getChildAt(1));
        return field ? field->text() : "";
    }
    void click(size_t i) {
        panel->buttons().at(i)->dispatchEvent(std::make_shared<rt::MouseEvent>(rt::MouseEvent::CLICK));
    }
};

TEST_F(Panel, PlacementAndSizesFollowTheScreenAndItsDensity) {
    start(2400, 1080, 420);
    ASSERT_TRUE(panel->attachedToGame());
    // 420 / 160 = 2.625, and the sizes below are multiples of it: the closed panel is 130 * 2.625
    // = 341.25 wide. Centred, that is (2400 - 341.25) / 2 = 1029.375, rounded to 1029, and the top
    // is 30 * 2.625 = 78.75, rounded to 79.
    EXPECT_DOUBLE_EQ(panel->panelScale(), 2.625);
    ASSERT_EQ(panel->buttons().size(), 1u);
    EXPECT_EQ(panel->x(), 1029);
    EXPECT_EQ(panel->y(), 79);
    EXPECT_NEAR(panel->width(), 341.25, 0.01);
    EXPECT_EQ(label(0), "Performance");
    click(0);
    ASSERT_EQ(panel->buttons().size(), 4u);
    // Open, the panel is 276 * 2.625 = 724.5 wide and is centred anew: (2400 - 724.5) / 2 =
    // 837.75, rounded to 838.
    EXPECT_EQ(panel->x(), 838);
    for (size_t i = 0; i < 4; ++i) {
        // Rows are 48 units apart and 46 high, so 126 - 120.75 leaves a gap of 5.25 between them.
        EXPECT_DOUBLE_EQ(panel->buttons()[i]->y(), 126.0 * double(i));
        auto back = panel->buttons()[i]->getChildAt(0);
        EXPECT_NEAR(back->height(), 120.75, 0.01);
        EXPECT_NEAR(back->width(), 724.5, 0.01);
    }
    auto field = std::dynamic_pointer_cast<rt::TextField>(panel->buttons()[3]->getChildAt(1));
    // 15 * 2.625; a format without a size reads as 0 and fails here.
    EXPECT_DOUBLE_EQ(field->defaultTextFormat()->size.value_or(0), 39.375);
    EXPECT_EQ(label(0), "Scene effects · On");
    EXPECT_EQ(panel->buttons()[0]->accessibilityName(), "Scene effects · On");
    // The last button folds the panel back to its single one.
    click(3);
    EXPECT_EQ(panel->buttons().size(), 1u);

    screen->resize(1280, 720);
    rt::RuntimeFacts::instance().setScreenDpi(160);
    // The density changes after the resize, so the layout is asked for again. At scale 1 the panel
    // is 130 wide: (1280 - 130) / 2 = 575.
    panel->redraw();
    EXPECT_EQ(panel->x(), 575);
    EXPECT_EQ(panel->y(), 30);
    screen->resize(240, 200);
    rt::RuntimeFacts::instance().setScreenDpi(640);
    // The density alone would give 640 / 160 = 4; the tiny screen holds the scale down to 0.75. No
    // redraw comes before this, so panelScale() works from the current screen.
    EXPECT_DOUBLE_EQ(panel->panelScale(), 0.75);
}

TEST_F(Panel, WaitsForTheToolBarAndStaysInactiveWithoutIt) {
    start(2400, 1080, 420, false);
    // Another 65000 on the virtual clock, far beyond the 500 that is enough for the panel to
    // attach when the host is there.
    loop.advance(500 * 130);
    EXPECT_FALSE(panel->attachedToGame());
    EXPECT_TRUE(panel->buttons().empty());
    EXPECT_EQ(panel->cityHud(), nullptr);
}

TEST_F(Panel, LanguageFromTheGameTitleThenTheRuntime) {
    host.title = "AYARLAR";
    start(2400, 1080, 420);
    EXPECT_EQ(panel->currentLanguage(), "tr");
    EXPECT_EQ(label(0), "Performans");
    // A title that settles no language hands the choice to the runtime, where the region is
    // dropped: "pt-BR" becomes "pt". currentLanguage() answers anew at each of these calls, while
    // the label needs a redraw to follow.
    host.title = "Options";
    rt::RuntimeFacts::instance().setLanguage("pt-BR");
    EXPECT_EQ(panel->currentLanguage(), "pt");
    // A language without texts of its own falls back to the English label.
    rt::RuntimeFacts::instance().setLanguage("ko");
    panel->redraw();
    EXPECT_EQ(label(0), "Performance");
}

TEST_F(Panel, SceneEffectsSwitchSendsTheNotificationAndSavesBothWays) {
    auto& eventClass = host.defs.define("battle.events.BattleEvent");
    rt::ConstructorInfo ctor;
    // Objects made under this class name are plain events whose type is the first argument, so a
    // listener for that type can count them.
    ctor.construct = [](rt::Args a) -> rt::ObjectPtr { return std::make_shared<rt::Event>(a[0].toString()); };
    eventClass.setConstructor(ctor);
    start(2400, 1080, 420);
    int sent = 0;
    auto h = host.notifications->addEventListener("sceneEffectClose", [&](rt::Event&) { ++sent; });
    panel->toggle("allowSceneEffect");
    EXPECT_FALSE(host.settings.get("allowSceneEffect").toBool());
    panel->toggle("allowSceneEffect");
    EXPECT_TRUE(host.settings.get("allowSceneEffect").toBool());
    panel->toggle("allowAttactedEffect");
    EXPECT_FALSE(host.settings.get("allowAttactedEffect").toBool());
    // Three switches, three saves, but two notifications: the scene effect sends one when turned
    // off and one when turned on again, and the other setting sends none.
    EXPECT_EQ(sent, 2);
    EXPECT_EQ(host.saves, 3);
}

TEST_F(Panel, ImageQualityIsKeptAcrossRunsAndAStrangeStoreMeansDefaults) {
    start(2400, 1080, 420);
    const std::string before = screen->stage().quality();
    EXPECT_EQ(panel->storedQuality(), "");
    panel->toggleQuality();
    EXPECT_EQ(screen->stage().quality(), "low");
    EXPECT_EQ(panel->storedQuality(), "low");
    // The next run reads what this one wrote.
    screen->stage().removeChild(panel);
    panel.reset();
    // The stage gets its old quality back, so the "low" expected below can only come from the
    // store.
    screen->stage().setQuality(before);
    panel = std::make_shared<AndroidPerformance>();
    screen->stage().addChild(panel);
    loop.advance(500);
    EXPECT_EQ(screen->stage().quality(), "low");
    panel->toggleQuality();
    EXPECT_EQ(panel->storedQuality(), "medium");
    screen->stage().removeChild(panel);
    panel.reset();
    {
        auto kv = rt::KeyValueStore::getLocal(AndroidPerformance::STORE_NAME, "/");
        // A number where a quality name belongs must be read as nothing stored and must leave the
        // stage at "high".
        kv->data()->set("q", 42);
        kv->flush();
    }
    screen->stage().setQuality("high");
    panel = std::make_shared<AndroidPerformance>();
    screen->stage().addChild(panel);
    loop.advance(500);
    EXPECT_EQ(panel->storedQuality(), "");
    EXPECT_EQ(screen->stage().quality(), "high");
    // A damaged file reads as nothing stored; the next toggle writes it anew.
    screen->stage().removeChild(panel);
    panel.reset();
    const fs::path file = rt::KeyValueStore::getLocal(AndroidPerformance::STORE_NAME, "/")->file();
    std::ofstream(file, std::ios::binary | std::ios::trunc) << "\x0a\xff garbage";
    panel = std::make_shared<AndroidPerformance>();
    screen->stage().addChild(panel);
    loop.advance(500);
    EXPECT_EQ(panel->storedQuality(), "");
    // From "high" the toggle goes to "low", as in the first run; from "low" it went to "medium".
    panel->toggleQuality();
    EXPECT_EQ(panel->storedQuality(), "low");
}

// The panel lies above the whole game viewport, windows included: an open window that
// overlaps it is what the player is looking at, so the panel steps aside until it closes.
TEST_F(Panel, StepsAsideWhileAnOpenWindowOverlapsIt) {
    host.defs.define("com.brelwick.ui.controls.Frame");
    start(2400, 1080, 420);
    auto window = std::make_shared<performance::test::FixtureFrame>();
    window->graphics().beginFill(0);
    window->graphics().drawRect(0, 0, 800, 400);
    // The closed panel spans about 1029 to 1370 across, so a window starting at 1800 lies clear of
    // it.
    window->setX(1800);
    window->setY(300);
    screen->stage().addChild(window);
    loop.advance(141);
    EXPECT_TRUE(panel->visible()) << "a window beside it";
    window->setX(900);
    window->setY(50);
    // Moved to (900, 50), the window covers 900 to 1700 by 50 to 450 and so the panel. The pointer
    // is released at a point inside the window, as at the end of a drag.
    screen->stage().pointerUp(1000, 300);
    loop.advance(141);
    EXPECT_FALSE(panel->visible());
    EXPECT_TRUE(panel->hiddenByDialog());

    // Clean mode and a window hide it each on their own account.
    panel->cityHud()->setClean(true);
    screen->stage().removeChild(window);
    loop.advance(141);
    EXPECT_FALSE(panel->hiddenByDialog());
    EXPECT_FALSE(panel->visible());
    // No clock time passes before the next check: leaving clean mode shows the panel at once,
    // whereas the window checks are given 141.
    panel->cityHud()->setClean(false);
    EXPECT_TRUE(panel->visible());
}

// The build's own text-fix module file, as installed beside this module: it runs in a
// child space of its own; a missing file is not looked for further, a damaged one never runs.
TEST_F(Panel, TextFixModuleRunsInItsOwnSpaceAndAMissingOrDamagedFileIsIgnored) {
    // The build's file is copied into an install directory of this test's own, so it can be
    // absent, damaged or whole there while the build's copy stays as it is.
    const fs::path built = fs::path(VORNA_BINARY_DIR) / "app/share/vorna";
    rt::ModuleTrust::instance().clear();
    rt::ModuleTrust::instance().setInstallationDirectory(built.string());
    const fs::path install = storage / "install";
    fs::create_directories(install);
    rt::AppDirectories::instance().setInstall(install);
    const fs::path file = install / (std::string(AndroidPerformance::TEXT_FIX_MODULE) + rt::kModuleExtension);
    // Hides the fixture's host inside this test: here host() is the loader on the stage, or null
    // when there is none.
    auto host = [&] { return std::dynamic_pointer_cast<rt::CodeLoader>(screen->stage().getChildByName("vuskAndroidYazi")); };
    // Takes the old panel and loader off before start() replaces the stage. start() needs the
    // virtual clock for its advance(500); the real clock is then put back for the waits on the
    // module below.
    auto restart = [&] {
        if (panel && panel->parent()) panel->parent()->removeChild(panel);
        if (screen)
            if (auto old = host()) screen->stage().removeChild(old);
        loop.useVirtualClock(true);
        start(2400, 1080, 420);
        loop.useVirtualClock(false);
    };

    restart();
    EXPECT_FALSE(host()) << "no file, no module host";

    std::ifstream in(built / file.filename(), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Also stops the test before a middle byte is picked from an empty read.
    ASSERT_GT(bytes.size(), 100u) << "the build installs the text-fix module";
    std::string damaged = bytes;
    // XOR with a nonzero mask always changes the byte, and the file keeps its length.
    damaged[damaged.size() / 2] ^= 0x5A;
    std::ofstream(file, std::ios::binary) << damaged;
    int uncaught = 0;
    const uint64_t watch = rt::ErrorScope::root()->addListener([&](rt::UncaughtErrorEvent&) { ++uncaught; });
    restart();
    ASSERT_TRUE(host());
    // The condition never holds, so this waits the whole 300 and gives a wrongly started module
    // time to show itself.
    loop.runUntil([&] { return false; }, 300);
    rt::ErrorScope::root()->removeListener(watch);
    EXPECT_FALSE(host()->content()) << "damaged code never runs";
    EXPECT_EQ(uncaught, 0) << "nor is it reported";
    EXPECT_TRUE(panel->attachedToGame()) << "and the panel goes on";

    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
    restart();
    ASSERT_TRUE(host());
    ASSERT_TRUE(loop.runUntil([&] { return bool(host()->content()); }, 5000));
    EXPECT_EQ(host()->content()->qualifiedClassName(), "AndroidYazi");
    EXPECT_FALSE(rt::DefinitionSpace::shared().hasDefinition("AndroidYazi")) << "a child space, not the shared one";
    EXPECT_TRUE(host()->contentLoaderInfo()->definitionSpace()->hasDefinition("AndroidYazi"));
    // TearDown removes only the panel, so the loader is taken off here.
    screen->stage().removeChild(host());
}

TEST_F(Panel, HidesItselfInCleanModeAndDisposesTheHudWhenRemoved) {
    start(2400, 1080, 420);
    auto* hud = panel->cityHud();
    ASSERT_NE(hud, nullptr);
    hud->setClean(true);
    EXPECT_FALSE(panel->visible());
    hud->setClean(false);
    EXPECT_TRUE(panel->visible());
    // Only a weak reference is kept, so expiry shows that nothing else holds the hud once the
    // panel has left. The raw hud pointer must not be used after the removal.
    std::weak_ptr<rt::DisplayObject> hudRef = hud->sharedSelf();
    screen->stage().removeChild(panel);
    EXPECT_EQ(panel->cityHud(), nullptr);
    EXPECT_TRUE(hudRef.expired());
}

} // namespace

#include "toplevel/StageReferance.h"

#include "runtime/backend/headless/headless_stage.h"
#include "runtime/display/bitmap.h"
#include "runtime/display/bitmap_data.h"
#include "runtime/io/files.h"
#include "runtime/loop/event_loop.h"
#include "runtime/modules/application_info.h"
#include "runtime/render/png_writer.h"
#include "runtime/platform/runtime_facts.h"
#include "runtime/tests/support/display_stand_ins.h"
#include "runtime/tests/support/host_definitions.h"
#include "runtime/tests/support/test_runtime.h"

#include <gtest/gtest.h>

#include <filesystem>

using toplevel::StageReferance;

namespace {

// Host game display classes the fits recognise by class name.
VORNA_TEST_SPRITE_CLASS(DockView, "battle.view.bottom.DockView")
VORNA_TEST_SPRITE_CLASS(StripView, "mainBar.StripView")
VORNA_TEST_SPRITE_CLASS(BossInfoView, "battle.view.ui.top.BossInfoView")
VORNA_TEST_SPRITE_CLASS(SingleCampaignMapView, "map.campaign.mediator.singlecampaign.SingleCampaignMapView")

using rt::test::box;

// Members are destroyed in reverse order, so the stage goes first and the runtime, whose loop is
// held here by reference, goes last. Keep runtime as the first member.
struct SceneFits : ::testing::Test {
    rt::test::TestRuntime runtime;
    rt::EventLoop& loop = runtime.loop();
    rt::test::HostDefinitions host;
    std::shared_ptr<rt::EventDispatcher> notifications = std::make_shared<rt::EventDispatcher>();
    std::unique_ptr<rt::HeadlessStage> screen;


    // Brings up an Android stage and binds the stage reference to the fixture's dispatcher.
    // Android matters because only there does setup make the scaled game viewport.
    void start(int w, int h) {
        rt::RuntimeFacts::instance().setPlatform(rt::PlatformKind::Android);
        // A test that needs pieces on the stage before the binding creates the screen itself; that
        // one is kept, and w and h are then unused.
        if (!screen) screen = std::make_unique<rt::HeadlessStage>(w, h);
        screen->stage().setScaleMode("noScale");
        screen->stage().setAlign("TL");
        host.defineWithStatic("zeltu.manager.NotificationManager", "instance", rt::Value(rt::ObjectPtr(notifications)));
        StageReferance::setup(screen->stagePtr());
        // The binding is not expected to be there as soon as setup returns. The loop gets 500 ms
        // to make it, and the next line confirms that the dispatcher found is the fixture's own.
        loop.advance(500);
        ASSERT_EQ(StageReferance::sceneEvents(), notifications.get());
    }
    // Without data the event carries no "data" property at all, which is a case the scene switch
    // has to cope with.
    void send(const std::string& type, std::optional<std::string> data = std::nullopt) {
        auto e = std::make_shared<rt::Event>(type);
        if (data) e->set("data", *data);
        notifications->dispatchEvent(e);
    }
    // A battle interface container reached through battle.BattleManager.getInstance().battleUIView.
    std::shared_ptr<rt::Sprite> battleInterface() {
        auto ui = std::make_shared<rt::Sprite>();
        screen->stage().addChild(ui);
        rt::Value battle = rt::Value::map();
        battle.set("battleUIView", rt::Value(rt::ObjectPtr(ui)));
        host.defineWithStatic("battle.BattleManager", "getInstance",
                              rt::Value::function("getInstance", [battle](rt::Args) { return battle; }));
        return ui;
    }
};

// The normal scale on 2400 by 1080 is 1080 / 600 = 1.8, which gives a logical width of 1333. The
// campaign takes 85 % of that, 1.53, and 2400 / 1.53 gives 1568. The widths are read right after
// each send, with no loop time between, so the change must happen inside the event handler.
TEST_F(SceneFits, SceneSwitchesSetTheModesAndTheCampaignScaleComesAndGoesAtOnce) {
    auto& sw = host.define("zeltu.datas.VersionSwitch");
    sw.declareStatic("OUTCITY_3D", true);
    start(2400, 1080);
    EXPECT_FALSE(sw.getStatic("OUTCITY_3D").toBool()) << "set by the binding";
    // Turned on again by hand, so that the false expected below can only come from the scene
    // switch and not from the binding.
    sw.setStatic("OUTCITY_3D", true);
    send("SWITCH_SCENE", "CAMPAIGN_MAP_SCENE");
    EXPECT_TRUE(StageReferance::campaignViewport);
    EXPECT_EQ(StageReferance::stageWidth(), 1568);
    EXPECT_FALSE(sw.getStatic("OUTCITY_3D").toBool());
    send("SWITCH_SCENE", "CASTLE_SCENE");
    EXPECT_FALSE(StageReferance::campaignViewport);
    EXPECT_EQ(StageReferance::stageWidth(), 1333);
    send("SWITCH_SCENE", "OUTER_CITY_SCENE");
    EXPECT_TRUE(StageReferance::outskirtsViewport);
    send("SWITCH_SCENE"); // no data: ignored
    EXPECT_TRUE(StageReferance::outskirtsViewport);
    // An unknown scene name clears all three modes, unlike an event with no data, which leaves
    // them as they were.
    send("SWITCH_SCENE", "SOMETHING_ELSE");
    EXPECT_FALSE(StageReferance::outskirtsViewport || StageReferance::campaignViewport || StageReferance::battleViewport);

    // Battle drops the viewport's own scaling to 1 and lets the stage scale with showAll.
    // Cancelling has to undo both, so the width of 1333 is checked again at the end.
    send("BATTLE_READ_GO");
    EXPECT_TRUE(StageReferance::battleViewport);
    EXPECT_EQ(screen->stage().scaleMode(), "showAll");
    EXPECT_EQ(StageReferance::viewport()->scaleX(), 1);
    send("battleCancel");
    EXPECT_FALSE(StageReferance::battleViewport);
    EXPECT_EQ(screen->stage().scaleMode(), "noScale");
    EXPECT_EQ(StageReferance::stageWidth(), 1333);
}

// On 1000 by 600 the dock keeps 4 % free on each side: x is 40, the width 920 and the scale 0.92.
// Its height becomes 110.4, and with y at 472.8 the bottom edge is at 583.2, which leaves 16.8 or
// 2.8 % of the height. The boss panel moves in by 4 % of the width (40) and down by 2.2 % of the
// height (13.2).
TEST_F(SceneFits, BattleDockKeepsItsSafeAreaAndTheBossPanelMovesInBoundedly) {
    start(1000, 600);
    auto ui = battleInterface();
    auto dock = box<DockView>(0, 480, 1000, 120);
    // This piece reaches to x 1100 and starts at y 450. If it counted towards the dock's area, the
    // scale would come out below 0.92, so alpha 0 must keep it out.
    auto faded = box(100, 450, 1000, 20, "battle.HideOthersBtn");
    faded->setAlpha(0);
    // The strip starts at y 300, far above the dock. It must follow the dock's scale without
    // making the area taller.
    auto strip = box<StripView>(0, 300, 1000, 300);
    auto boss = box<BossInfoView>(800, 0, 200, 50);
    for (auto& piece : std::vector<rt::DisplayObjectPtr>{dock, faded, strip, boss}) ui->addChild(piece);
    send("BATTLE_READ_GO");
    // The fit is awaited after this event, by which time the interface and its pieces are on the
    // stage.
    send("battleUILoaded");
    loop.advance(250);
    EXPECT_NEAR(dock->x(), 40, 1e-6);
    EXPECT_NEAR(dock->y(), 472.8, 1e-6);
    EXPECT_NEAR(dock->scaleX(), 0.92, 1e-9);
    EXPECT_NEAR(dock->width(), 920, 1e-6);
    // The transparent piece and the strip move with the dock without widening it.
    EXPECT_NEAR(faded->x(), 40 + 100 * 0.92, 1e-6);
    EXPECT_NEAR(faded->y(), 472.8 + (450 - 480) * 0.92, 1e-6);
    EXPECT_NEAR(strip->scaleX(), 0.92, 1e-9);
    EXPECT_NEAR(boss->x(), 760, 1e-6);
    EXPECT_NEAR(boss->y(), 13.2, 1e-6);
    EXPECT_FALSE(StageReferance::dockTimer()->running()) << "a placed boss panel ends the fit";

    // The game puts the panel back: the fits never take it further than 7.5 % and 4 % in total.
    const double expected[][2] = {{800 - 35, 10.8}, {800, 0}};
    // The totals allowed are 75 across and 24 down. The first fit used 40 and 13.2, so the first
    // pass here may add only 35 and 10.8, and the second pass nothing.
    for (const auto& e : expected) {
        // Stands for the game laying the panel out afresh. The fit has to remember what it has
        // already spent, since the position alone no longer shows it.
        boss->setX(800);
        boss->setY(0);
        send("enterbattlescene");
        loop.advance(250);
        EXPECT_NEAR(boss->x(), e[0], 1e-6);
        EXPECT_NEAR(boss->y(), e[1], 1e-6);
    }
}

// The painted region is narrower than the object's bounds: the faint 300 by 100 fill is left out
// and only the solid rectangle at (50, 20) remains.
TEST_F(SceneFits, PaintedRegionsAndTheirPlainFallback) {
    start(1000, 600);
    auto piece = std::make_shared<DockView>();
    piece->graphics().beginFill(0, 0.05); // too faint to count as painted
    piece->graphics().drawRect(0, 0, 300, 100);
    piece->graphics().beginFill(0xFF0000, 1);
    piece->graphics().drawRect(50, 20, 100, 30);
    screen->stage().addChild(piece);
    rt::RectF r = StageReferance::paintedDockRegion(*piece);
    EXPECT_EQ(r.x, 50);
    EXPECT_EQ(r.y, 20);
    EXPECT_EQ(r.width, 100);
    EXPECT_EQ(r.height, 30);
    // Nearly twice as wide as the 1000-pixel stage. Its region comes back at the full 1900, not
    // cut off at the stage edge.
    auto large = box<DockView>(0, 0, 1900, 100);
    screen->stage().addChild(large);
    r = StageReferance::paintedDockRegion(*large);
    EXPECT_EQ(r.width, 1900);
}

// Limits come from the height of 1080: the lower one is 75 % (810), less a gap of 12, and the
// upper one is 24 % (259.2). The view is 900 high and cannot fit between them, so this test covers
// squeezing as well as moving.
TEST_F(SceneFits, RightHudKeepsTheTaskViewBetweenItsLimits) {
    start(2400, 1080);
    auto smallMap = box(2000, 0, 400, 300);
    // In stage pixels the button spans 2380 to 2410, so it starts 10 past the right edge. After
    // the shift of 8 it still ends at 2402, beyond the 2378.4 allowed, and the margin of 21.6 (2 %
    // of the height) decides. The same margin decides its top, since 0 + 6 is less than 21.6.
    auto setButton = box(380, 0, 30, 30, "smallMap.SetBtn");
    smallMap->addChild(setButton);
    screen->stage().addChild(smallMap);
    host.defineWithStatic("mainBar.SmallMapBar", "instance", rt::Value(rt::ObjectPtr(smallMap)));
    auto view = box(2100, 100, 250, 900);
    screen->stage().addChild(view);
    rt::Value tracker = rt::Value::map();
    tracker.set("isLoaded", true);
    tracker.set("taskTraceView", rt::Value(rt::ObjectPtr(view)));
    host.defineWithStatic("ui.tasktracebar.TaskTraceBar", "instance", tracker);

    send("SWITCH_SCENE", "CASTLE_SCENE");
    loop.advance(350);
    // Lower limit 810, bottom line 798, upper limit 259.2: squeezed to 538.8 and placed at the top.
    rt::RectF b = view->getBounds(&screen->stage());
    EXPECT_NEAR(b.y, 259.2, 1e-6);
    EXPECT_NEAR(b.bottom(), 798, 1e-6);
    // The settings button: first-seen position - 8, + 6, then pulled inside the right edge.
    rt::RectF s = setButton->getBounds(&screen->stage());
    EXPECT_NEAR(s.right(), 2400 - 21.6, 1e-6);
    EXPECT_NEAR(s.y, 21.6, 1e-6);
    // A second fit that started from the moved button instead of the first-seen place would take
    // another 8 off and end at 2370.4.
    loop.advance(350);
    EXPECT_NEAR(setButton->getBounds(&screen->stage()).right(), 2400 - 21.6, 1e-6) << "fits do not add up";

    // An attack button in the lower part of the screen lowers the limit.
    auto attack = box(0, 700, 40, 40, "smallMap.AttackBtn");
    smallMap->addChild(attack);
    loop.advance(350);
    b = view->getBounds(&screen->stage());
    EXPECT_NEAR(b.y, 259.2, 1e-6);
    EXPECT_NEAR(b.bottom(), 700 - 12, 1e-6);
    // In the outskirts the view's top is the upper limit, at least 29 % of the height.
    attack->setY(200);
    send("SWITCH_SCENE", "OUTER_CITY_SCENE");
    loop.advance(350);
    b = view->getBounds(&screen->stage());
    EXPECT_NEAR(b.y, 1080 * 0.29, 1e-6);
    EXPECT_NEAR(b.bottom(), 798, 1e-6);

    // With the soft keyboard open nothing moves.
    smallMap->removeChild(attack);
    auto field = box(0, 900, 100, 30);
    screen->stage().showSoftKeyboard({0, 700, 2400, 380});
    screen->stage().setFocus(field);
    // Read before keepInputVisible and the wait, so that a move by either of them would show.
    const double before = view->y();
    StageReferance::keepInputVisible();
    loop.advance(350);
    EXPECT_EQ(view->y(), before);
}

// The tracker is up before the binding and no scene is announced after it: the fit runs
// all the same. The space map button sits 8 above the lower limit and the task view above it.
TEST_F(SceneFits, RightHudLiftsTheSpaceMapButtonFromTheBindingOn) {
    rt::RuntimeFacts::instance().setPlatform(rt::PlatformKind::Android);
    // Created here and not by start(), because the pieces must already be on the stage when the
    // binding is made.
    screen = std::make_unique<rt::HeadlessStage>(2400, 1080);
    auto smallMap = box(2000, 0, 400, 300);
    screen->stage().addChild(smallMap);
    host.defineWithStatic("mainBar.SmallMapBar", "instance", rt::Value(rt::ObjectPtr(smallMap)));
    auto tracker = std::make_shared<rt::Sprite>();
    screen->stage().addChild(tracker);
    auto view = box(2100, 100, 250, 200);
    auto mapButton = std::make_shared<rt::Sprite>();
    mapButton->addChild(box(0, 0, 60, 60));
    mapButton->setX(2300);
    // On the stage this is 950 * 1.5 = 1425, below the screen, so the button has to be lifted to
    // be seen.
    mapButton->setY(950);
    tracker->addChild(view);
    tracker->addChild(mapButton);
    tracker->setScaleX(1.5);
    tracker->setScaleY(1.5);
    tracker->setX(-1200);
    rt::Value bar = rt::Value::map();
    bar.set("isLoaded", true);
    bar.set("taskTraceView", rt::Value(rt::ObjectPtr(view)));
    bar.set("spaceMapButtonView", rt::Value(rt::ObjectPtr(mapButton)));
    host.defineWithStatic("ui.tasktracebar.TaskTraceBar", "instance", bar);
    start(2400, 1080);
    loop.advance(350);

    auto stageBounds = [&](const rt::DisplayObject& o) { return o.getBounds(&screen->stage()); };
    rt::RectF m = stageBounds(*mapButton), v = stageBounds(*view);
    EXPECT_NEAR(m.bottom(), 1080 * 0.75 - 8, 1e-6);
    EXPECT_NEAR(m.height, 90, 1e-6) << "only moved";
    EXPECT_NEAR(v.bottom(), m.y - 12, 1e-6);
    EXPECT_NEAR(v.height, 300, 1e-6) << "room enough: not squeezed";
    loop.advance(350);
    EXPECT_NEAR(stageBounds(*mapButton).bottom(), 802, 1e-6) << "fits do not add up";

    // An attack button low on the screen takes the limit up; the button goes with it.
    auto attack = box(0, 700, 40, 40, "smallMap.AttackBtn");
    // The limit drops from 810 to 700, so the button ends at 692 and starts at 602, and the view
    // ends at 590. Its top is then 290, still under the upper limit, so its height need not
    // change.
    smallMap->addChild(attack);
    loop.advance(350);
    m = stageBounds(*mapButton);
    v = stageBounds(*view);
    EXPECT_NEAR(m.bottom(), 692, 1e-6);
    EXPECT_NEAR(v.bottom(), m.y - 12, 1e-6);

    // A hidden button is left where it is and does not limit the task view.
    smallMap->removeChild(attack);
    // With the button hidden and the attack button gone, the view's bottom depends on the plain
    // limit again: 810 - 12 = 798.
    mapButton->setVisible(false);
    const double hiddenY = mapButton->y();
    loop.advance(350);
    EXPECT_EQ(mapButton->y(), hiddenY);
    EXPECT_NEAR(stageBounds(*view).bottom(), 1080 * 0.75 - 12, 1e-6);
}

// Terrain is loaded only when the land's Id is one of those with a picture and MapFileId agrees
// with it. 6/6 fails the first condition and 3/4 the second; 3/3 meets both.
TEST_F(SceneFits, OutskirtsTerrainIsLoadedOnlyForTheFiveLands) {
    start(2400, 1080);
    // The process id keeps test processes that run side by side out of each other's directory.
    const auto install = std::filesystem::temp_directory_path() / ("vorna-terrain-" + std::to_string(::getpid()));
    std::filesystem::create_directories(install / "terrain");
    rt::AppDirectories::instance().setInstall(install);
    rt::BitmapData picture(1000, 1000, false, 0xFF556B2F);
    // PNG data under the .jpg name by which the picture for land 3 is looked up in the install
    // directory.
    ASSERT_TRUE(rt::render::writePng(picture.surface(), (install / "terrain" / "land-3.jpg").string()));
    auto mapView = std::make_shared<rt::Sprite>();
    // One child is present from the start, so the test can tell that the loader goes in at index
    // 0, beneath the map's own content.
    mapView->addChild(std::make_shared<rt::Sprite>());
    screen->stage().addChild(mapView);
    rt::Value info = rt::Value::map();
    info.set("Type", 0);
    info.set("Width", 10000);
    info.set("Height", 10000);
    rt::Value model = rt::Value::map();
    model.set("mapTempInfo", info);
    rt::Value manager = rt::Value::map();
    manager.set("mapView", rt::Value(rt::ObjectPtr(mapView)));
    manager.set("model", model);
    host.defineWithStatic("map.outercity.manager.OuterCityManager", "instance", manager);
    send("SWITCH_SCENE", "OUTER_CITY_SCENE");
    for (auto [id, file] : {std::pair{6, 6}, std::pair{3, 4}}) {
        // Changed after info was put into the model, so these ids must be visible through
        // mapTempInfo for the cases to differ.
        info.set("Id", id);
        info.set("MapFileId", file);
        StageReferance::ensureOutskirtsTerrain();
        EXPECT_EQ(StageReferance::terrainLoader(), nullptr) << id << "/" << file;
    }
    info.set("Id", 3);
    info.set("MapFileId", 3);
    StageReferance::ensureOutskirtsTerrain();
    ASSERT_NE(StageReferance::terrainLoader(), nullptr);
    // The loader exists as soon as the call returns; the picture itself is given loop time to
    // arrive. It is then stretched from 1000 to the map's Width of 10000.
    loop.advance(50);
    ASSERT_EQ(mapView->numChildren(), 2);
    EXPECT_EQ(mapView->getChildAt(0).get(), StageReferance::terrainLoader());
    EXPECT_NEAR(StageReferance::terrainLoader()->width(), 10000, 1e-6);
    // Leaving the outskirts releases it.
    send("SWITCH_SCENE", "CASTLE_SCENE");
    EXPECT_EQ(StageReferance::terrainLoader(), nullptr);
    EXPECT_EQ(mapView->numChildren(), 1);
    std::filesystem::remove_all(install);
}

// Covering takes the larger of the two ratios, 2400 / 1000 = 2.4 and 1080 / 600 = 1.8. The
// backdrop becomes 2400 by 1440, and the 360 pixels too many are split evenly above and below, so
// y is -180.
TEST_F(SceneFits, CampaignBackdropCoversTheScreen) {
    start(2400, 1080);
    auto mapView = std::make_shared<SingleCampaignMapView>();
    mapView->addChild(std::make_shared<rt::Sprite>());
    auto backdrop = std::make_shared<rt::Bitmap>(std::make_shared<rt::BitmapData>(1000, 600, false, 0xFF203040));
    // Placed between two empty sprites, so the fit cannot simply take the first or the last child.
    mapView->addChild(backdrop);
    mapView->addChild(std::make_shared<rt::Sprite>());
    // The map sits inside the viewport, which has a scale of its own. The fit must allow for it,
    // because the result is measured on the stage.
    StageReferance::layoutRoot()->addChild(mapView);
    rt::Value manager = rt::Value::map();
    manager.set("mapView", rt::Value(rt::ObjectPtr(mapView)));
    host.defineWithStatic("map.campaign.CampaignManager", "instance", manager);
    send("SWITCH_SCENE", "SINGLE_CAMPAIGN_MAP_SCENE");
    loop.advance(240);
    const rt::RectF b = backdrop->getBounds(&screen->stage());
    EXPECT_NEAR(b.width, 2400, 1e-6);
    EXPECT_NEAR(b.height, 1440, 1e-6);
    EXPECT_NEAR(b.x, 0, 1e-6);
    EXPECT_NEAR(b.y, (1080 - 1440) / 2.0, 1e-6);
    EXPECT_TRUE(backdrop->smoothing());
    // Once the backdrop is covered the timer has nothing left to wait for and must have stopped.
    EXPECT_FALSE(StageReferance::campaignCoverTimer()->running());
}

} // namespace

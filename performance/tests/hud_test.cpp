#include "performance/AndroidCityHud.h"
#include "performance/hud_fixes.h"
#include "performance/tests/host_fixture.h"

#include "runtime/display/input_events.h"
#include "runtime/text/text_field.h"
#include "runtime/tests/support/test_runtime.h"

namespace {

using performance::AndroidCityHud;
using performance::test::box;

using performance::test::FixtureFrame;

// Display classes of the host game that the HUD recognises by class name.
VORNA_TEST_SPRITE_CLASS(BossPanel, "map.outercity.view.bossinfo.OuterCityBossInfoView")
VORNA_TEST_SPRITE_CLASS(MarketWindow, "PazarWindow")
VORNA_TEST_SPRITE_CLASS(TopToolsBar, "ui.toptoolbar.TopToolsBar")

struct Hud : ::testing::Test {
    // Declared first and therefore destroyed last, after the objects that use its event loop.
    rt::test::TestRuntime runtime;
    rt::EventLoop& loop = runtime.loop();
    std::unique_ptr<rt::HeadlessStage> screen;
    performance::test::HostGame host;
    std::shared_ptr<AndroidCityHud> hud;
    std::vector<bool> cleanCalls;
    // The HUD gives the host's pieces back while the stage still exists; only then is the stage
    // released.
    void TearDown() override {
        if (hud) hud->dispose();
        hud.reset();
        screen.reset();
    }
    // The host is built before the HUD is created, so its pieces can already be found by name. The
    // closing 150 ms let the first layout run before a test reads positions.
    void start(int w, int h) {
        screen = std::make_unique<rt::HeadlessStage>(w, h);
        screen->stage().setScaleMode("noScale");
        screen->stage().setAlign("TL");
        host.build(screen->stage(), w, h);
        hud = AndroidCityHud::create(screen->stagePtr(), rt::DefinitionSpace::sharedPtr(), [] { return std::string("en"); },
                                     [this](bool on) { cleanCalls.push_back(on); });
        loop.advance(150);
    }
    // Press and release at the same point, which the stage turns into a click on whatever lies
    // there.
    void click(double x, double y) {
        screen->stage().pointerDown(x, y);
        screen->stage().pointerUp(x, y);
    }
};

TEST_F(Hud, CleanModeButtonAndFoldedQueueByScreenSize) {
    struct Case {
        int w, h;
        double size, x, y, queueX;
    } cases[] = {{2400, 1080, 48, 22, 104, 103}, {1600, 720, 36, 22, 80, 69}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.w);
        start(c.w, c.h);
        // The paint key starts with the button's size, and both sizes have two digits, so two
        // characters are enough.
        EXPECT_EQ(hud->paintKey(AndroidCityHud::CLEAN).substr(0, 2), std::to_string(int(c.size)));
        EXPECT_EQ(hud->position(AndroidCityHud::CLEAN).x, c.x);
        EXPECT_EQ(hud->position(AndroidCityHud::CLEAN).y, c.y);
        EXPECT_TRUE(hud->button(AndroidCityHud::CLEAN).visible());
        EXPECT_EQ(hud->button(AndroidCityHud::CLEAN).accessibilityName(), "Full screen");
        // Open: beside the bar's right edge, pointing left; the down button 30 high gives 30-pixel buttons.
        EXPECT_EQ(hud->position(AndroidCityHud::QUEUE).x, 205);
        // The second part of the key is the direction of the arrow: -1 points left while the bar
        // is open, 1 right once it is folded.
        EXPECT_EQ(hud->paintKey(AndroidCityHud::QUEUE), std::to_string(30.0) + ":-1");
        hud->press(AndroidCityHud::QUEUE);
        EXPECT_EQ(hud->position(AndroidCityHud::QUEUE).x, c.queueX);
        EXPECT_EQ(hud->paintKey(AndroidCityHud::QUEUE), std::to_string(30.0) + ":1");
        // Folding works through alpha, so the bar's own visible flag is not touched.
        EXPECT_EQ(host.queueBar->alpha(), 0);
        EXPECT_EQ(hud->button(AndroidCityHud::QUEUE).accessibilityName(), "Task queue · Show");
        hud->press(AndroidCityHud::QUEUE);
        EXPECT_EQ(host.queueBar->alpha(), 1);
        hud->dispose();
        hud.reset();
        screen.reset();
        // build creates the other pieces anew but adds them to this layer, which would otherwise
        // still hold those of the first case.
        host.gameLayer = std::make_shared<rt::Sprite>();
    }
}

TEST_F(Hud, CleanModeHidesTheLayersEnlargesTheChatAndRestoresEveryAlpha) {
    start(2400, 1080);
    auto layer0 = std::make_shared<rt::Sprite>();
    // Neither this 0.7 nor the queue's 0.5 below is the default, so a restore that simply set 1
    // would fail the test.
    layer0->setAlpha(0.7);
    layer0->addChild(box(0, 0, 100, 100));
    screen->stage().addChildAt(layer0, 0);
    rt::Value layers = rt::Value::map();
    // Layer 0 has nothing of the chat in it, layer 4 is the one that holds it, and other numbers
    // have no layer.
    layers.set("getLayerByType", rt::Value::function("g", [&](rt::Args a) -> rt::Value {
                   if (a[0].toInt() == 0) return rt::Value(rt::ObjectPtr(layer0));
                   if (a[0].toInt() == 4) return rt::Value(rt::ObjectPtr(host.gameLayer));
                   return rt::Value(nullptr);
               }));
    host.defs.defineWithStatic("com.brelwick.ui.LayerManager", "Instance", layers);
    host.queueBar->setAlpha(0.5);

    hud->press(AndroidCityHud::CLEAN);
    EXPECT_TRUE(hud->clean());
    EXPECT_EQ(cleanCalls, std::vector<bool>{true});
    EXPECT_EQ(layer0->alpha(), 0);
    EXPECT_EQ(host.gameLayer->alpha(), 1); // holds the chat
    EXPECT_EQ(host.toolBar->alpha(), 0);
    EXPECT_EQ(host.queueBar->alpha(), 0);
    EXPECT_EQ(host.tracker->alpha(), 0);
    EXPECT_EQ(host.chatBar->alpha(), 1);
    EXPECT_FALSE(host.taskView->visible());
    // The stage leaves room for more, so the growth stops at the 1.55 ceiling of chatEnlargement.
    EXPECT_DOUBLE_EQ(host.chatBar->scaleX(), 1.55);
    // Background and input together are 400 x 250, so 620 x 387.5 when enlarged. They sit 8 pixels
    // from the left and bottom edges: 1080 - 8 = 1072.
    const rt::RectF chat = host.chatBack->getBounds(&screen->stage()).united(host.chatInput->getBounds(&screen->stage()));
    EXPECT_NEAR(chat.x, 8, 1e-6);
    EXPECT_NEAR(chat.bottom(), 1072, 1e-6);
    EXPECT_EQ(hud->button(AndroidCityHud::CLEAN).accessibilityName(), "Restore interface");
    EXPECT_FALSE(hud->button(AndroidCityHud::BOTTOM).visible());

    hud->press(AndroidCityHud::CLEAN);
    EXPECT_FALSE(hud->clean());
    EXPECT_DOUBLE_EQ(layer0->alpha(), 0.7);
    EXPECT_EQ(host.toolBar->alpha(), 1);
    EXPECT_DOUBLE_EQ(host.queueBar->alpha(), 0.5);
    EXPECT_EQ(host.tracker->alpha(), 1);
    EXPECT_TRUE(host.taskView->visible());
    // Scale and position both have to come back, since the enlargement changes both.
    EXPECT_EQ(host.chatBar->scaleX(), 1);
    EXPECT_EQ(host.chatBar->x(), 10);
}

TEST_F(Hud, FullScreenButtonSwitchesCleanModeInTownOnlyAndFoldsSurviveABattle) {
    start(2400, 1080);
    auto fullScreen = box(1200, 500, 40, 40, "smallMap.FullScreenMC");
    int gameClicks = 0;
    // Counts the clicks that reach the game's own handler. In town the HUD takes them for clean
    // mode and the count stays at 0.
    fullScreen->addEventListener(rt::MouseEvent::CLICK, [&](rt::Event&) { ++gameClicks; });
    screen->stage().addChild(fullScreen);
    click(1210, 510);
    EXPECT_TRUE(hud->clean());
    EXPECT_EQ(gameClicks, 0);
    click(1210, 510);
    EXPECT_FALSE(hud->clean());

    hud->press(AndroidCityHud::CHAT);
    hud->press(AndroidCityHud::BOTTOM);
    EXPECT_EQ(host.chatBar->alpha(), 0);
    EXPECT_EQ(host.toolBar->alpha(), 0);
    EXPECT_EQ(hud->position(AndroidCityHud::CHAT).x, 8);
    // The folded chat button keeps the same 8-pixel margin: 1080 - 8 - 30 = 1042.
    EXPECT_EQ(hud->position(AndroidCityHud::CHAT).y, 1072 - 30);

    // A battle lifts the folds and hides the buttons, but the HUD remembers what was folded.
    host.switchScene("BATTLE_SCENE");
    loop.advance(150);
    EXPECT_EQ(host.chatBar->alpha(), 1);
    EXPECT_EQ(host.toolBar->alpha(), 1);
    EXPECT_FALSE(hud->button(AndroidCityHud::CHAT).visible());
    // Outside town the same click goes through to the game and leaves clean mode off.
    click(1210, 510);
    EXPECT_EQ(gameClicks, 1);
    EXPECT_FALSE(hud->clean());

    // Back in town both folds are applied again without a press.
    host.switchScene("CASTLE_SCENE");
    loop.advance(150);
    EXPECT_EQ(host.chatBar->alpha(), 0);
    EXPECT_EQ(host.toolBar->alpha(), 0);
}

TEST_F(Hud, QuestTrackerButtonStandsInForTheArrow) {
    start(2400, 1080);
    int arrowClicks = 0;
    // Mirrors itself on a click as the game's arrow would, which is how the HUD learns that the
    // tracker is now folded.
    host.arrow->addEventListener(rt::MouseEvent::CLICK, [&](rt::Event&) {
        ++arrowClicks;
        host.arrow->setScaleX(-host.arrow->scaleX());
    });
    // Only made transparent: the arrow must still receive the click that the HUD's button passes
    // on.
    EXPECT_EQ(host.arrow->alpha(), 0);
    // Left of the anchor (taskBtn at 2080, 250, 40 high): 2080 - 30 - 5, 250 + 5.
    EXPECT_EQ(hud->position(AndroidCityHud::TRACKER).x, 2045);
    EXPECT_EQ(hud->position(AndroidCityHud::TRACKER).y, 255);
    EXPECT_EQ(hud->button(AndroidCityHud::TRACKER).name(), "vuskAndroidHud2");
    EXPECT_EQ(hud->button(AndroidCityHud::TRACKER).accessibilityName(), "Quest tracker · Hide");
    hud->press(AndroidCityHud::TRACKER);
    EXPECT_EQ(arrowClicks, 1);
    EXPECT_EQ(hud->button(AndroidCityHud::TRACKER).accessibilityName(), "Quest tracker · Show");
    // Disposing gives the arrow its alpha back and takes the HUD off the stage.
    hud->dispose();
    EXPECT_EQ(host.arrow->alpha(), 1);
    EXPECT_EQ(hud->parent(), nullptr);
}

TEST_F(Hud, LayoutRequestsAreMergedAndDialogsHideTheButtonsTheyCover) {
    host.defs.define("com.brelwick.ui.controls.Frame");
    start(2400, 1080);
    // Eighteen seconds let layouts still due from the start run out, so the count taken next is
    // steady.
    loop.advance(600 * 30);
    const int before = hud->layoutCount();
    // Two resizes and a pointer release make three requests within one delay, and they must end in
    // one layout. The second resize also brings back the height that the positions below assume.
    screen->resize(2400, 1000);
    screen->resize(2400, 1080);
    screen->stage().pointerUp(5, 5);
    loop.advance(141);
    EXPECT_EQ(hud->layoutCount(), before + 1);

    auto dialog = std::make_shared<FixtureFrame>();
    // Covers x 150 to 550 and y 200 to 500. The queue button at x 205 lies under it, while the
    // chat bar only begins at y 820.
    dialog->graphics().beginFill(0);
    dialog->graphics().drawRect(0, 0, 400, 300);
    dialog->setX(150);
    dialog->setY(200);
    screen->stage().addChild(dialog);
    loop.advance(141);
    EXPECT_FALSE(hud->button(AndroidCityHud::QUEUE).visible());
    EXPECT_TRUE(hud->button(AndroidCityHud::CHAT).visible());
    // In clean mode the clean mode button stays over a dialog.
    dialog->setX(0);
    dialog->setY(80);
    // The dialog now spans 0 to 400 by 80 to 380 and so lies over the clean mode button at 22,
    // 104.
    hud->setClean(true);
    hud->layout();
    EXPECT_TRUE(hud->button(AndroidCityHud::CLEAN).visible());
    hud->setClean(false);
    hud->layout();
    EXPECT_FALSE(hud->button(AndroidCityHud::CLEAN).visible());
    screen->stage().removeChild(dialog);
    loop.advance(141);
    EXPECT_TRUE(hud->button(AndroidCityHud::QUEUE).visible());

    // A window that comes wrapped with its dimmed screen: only the wrapper is announced,
    // and the frame inside it is what covers, not the dimmed screen.
    auto market = std::make_shared<MarketWindow>();
    market->addChild(box(0, 0, 2400, 1080));
    auto window = std::make_shared<FixtureFrame>();
    window->graphics().beginFill(0);
    window->graphics().drawRect(0, 0, 400, 300);
    window->setX(150);
    window->setY(200);
    market->addChild(window);
    screen->stage().addChild(market);
    loop.advance(141);
    EXPECT_FALSE(hud->button(AndroidCityHud::QUEUE).visible());
    // The dimmed screen spans the whole stage, so a chat button still visible shows that it was
    // not counted as cover.
    EXPECT_TRUE(hud->button(AndroidCityHud::CHAT).visible());
    EXPECT_TRUE(hud->dialogCovers({200, 250, 10, 10}));
    screen->stage().removeChild(market);
    loop.advance(141);
    EXPECT_TRUE(hud->button(AndroidCityHud::QUEUE).visible());
    // The same rectangle is free again, so the removed window has been forgotten along with its
    // wrapper.
    EXPECT_FALSE(hud->dialogCovers({200, 250, 10, 10}));
}

// build is not called, so there are no pieces to find; the stage is 1 x 1 and both callbacks are
// null.
TEST_F(Hud, AHostWithoutItsPiecesGetsNoButtonsAndNoErrors) {
    screen = std::make_unique<rt::HeadlessStage>(1, 1);
    hud = AndroidCityHud::create(screen->stagePtr(), rt::DefinitionSpace::sharedPtr(), nullptr, nullptr);
    loop.advance(1000);
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(hud->button(i).visible());
    // Next a scene manager does exist but names an unknown scene, and the fixes are called
    // directly without any windows or boss data.
    host.scenes.set("currentType", "NO_SUCH_SCENE");
    host.defs.defineWithStatic("zeltu.scene.SceneManager", "instance", host.scenes);
    hud->layout();
    hud->fixes().fitEventWindows();
    hud->fixes().updateBossClock();
}

TEST_F(Hud, BossCountdownIsDrawnAgainInTheOutskirtsOnly) {
    start(2400, 1080);
    auto scene = std::make_shared<rt::Sprite>();
    auto panel = std::make_shared<BossPanel>();
    auto native = rt::TextField::create();
    native->set("stylename", "outercity.BossInfo.bossTimeTxt");
    native->setX(40);
    native->setWidth(120);
    native->setText("1:2:5");
    panel->addChild(native);
    scene->addChild(panel);
    host.gameLayer->addChild(scene);
    host.scenes.set("currentScene", rt::Value(rt::ObjectPtr(scene)));
    rt::Value boss = rt::Value::map();
    // 3725.7 seconds are 1 hour, 2 minutes and 5.7 seconds; the fraction is dropped, which gives
    // "01:02:05".
    boss.set("leftBossTime", 3725.7);
    rt::Value model = rt::Value::map();
    model.set("bossInfo", boss);
    rt::Value manager = rt::Value::map();
    manager.set("model", model);
    host.defs.defineWithStatic("map.outercity.manager.OuterCityManager", "instance", manager);

    host.switchScene("OUTER_CITY_SCENE");
    host.notifications->dispatchEvent(std::make_shared<rt::Event>("OUTER_CITY_GET_BOSSINFO"));
    // A bare pointer that is good only until the clock is given back, so it is not used after the
    // return to town.
    auto* shown = hud->fixes().displayBossClock();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->text(), "01:02:05");
    EXPECT_EQ(shown->x(), 40);
    EXPECT_EQ(shown->parent(), panel.get());
    // Directly above the native field, which is at index 0.
    EXPECT_EQ(panel->getChildIndex(shown->sharedSelf()), 1);
    EXPECT_FALSE(native->visible());
    // A countdown past its end shows zeros instead of a negative time.
    boss.set("leftBossTime", -3);
    host.notifications->dispatchEvent(std::make_shared<rt::Event>("OUTER_CITY_UPDATE_BOSS_TIME"));
    EXPECT_EQ(shown->text(), "00:00:00");

    host.switchScene("CASTLE_SCENE");
    loop.advance(150);
    EXPECT_EQ(hud->fixes().displayBossClock(), nullptr);
    EXPECT_TRUE(native->visible());
    // Only the native field is left in the panel, so the overlay was removed and not merely
    // hidden.
    EXPECT_EQ(panel->numChildren(), 1);
}

TEST_F(Hud, MountLabelsAreDrawnAgainWhileTheFrameIsOpen) {
    start(2400, 1080);
    auto frame = box(300, 200, 600, 400, "mounts.MountsFrame");
    auto inner = std::make_shared<rt::Sprite>();
    auto repeated = rt::TextField::create();
    repeated->setText("12/100/100");
    auto other = rt::TextField::create();
    other->setText("12/100/99");
    inner->addChild(repeated);
    inner->addChild(other);
    frame->addChild(inner);
    screen->stage().addChild(frame);
    // Just past the first refresh tick at 250 ms.
    loop.advance(251);
    EXPECT_FALSE(repeated->visible());
    // The label was inserted between the two fields, right after the one it replaces.
    ASSERT_EQ(inner->numChildren(), 3);
    auto label = std::dynamic_pointer_cast<rt::TextField>(inner->getChildAt(1));
    ASSERT_TRUE(label);
    EXPECT_EQ(label->name(), "vuskMountProgress");
    EXPECT_EQ(label->text(), "12 / 100");
    // In "12/100/99" the last number does not repeat the total, so it is no progress label and
    // stays as it was.
    EXPECT_TRUE(other->visible());
    // The game goes on writing to the hidden field, and the next tick carries the new text over to
    // the label.
    repeated->setText("13/100");
    loop.advance(250);
    EXPECT_EQ(label->text(), "13 / 100");
    // No time passes after the removal: the labels are given back as soon as the frame leaves the
    // stage.
    screen->stage().removeChild(frame);
    EXPECT_TRUE(repeated->visible());
    EXPECT_EQ(inner->numChildren(), 2);
    EXPECT_EQ(hud->fixes().mountLabelCount(), 0u);
}

TEST_F(Hud, EventWindowsAreKeptInsideTheScreen) {
    // onDisplayChange looks this class up and would recognise no frame without it.
    host.defs.define("com.brelwick.ui.controls.Frame");
    start(2400, 1080);
    auto market = std::make_shared<MarketWindow>();
    // Stands for the backing, as the first child; the content added after it is the last child and
    // the one that gets fitted.
    market->addChild(box(0, 0, 10, 10));
    auto content = box(0, 0, 2400, 1200);
    market->addChild(content);
    screen->stage().addChild(market);
    loop.advance(241);
    // The content is 1200 high and the area 1042, so the height sets the factor, about 0.868. The
    // width becomes 2084 and the top left corner moves to the area's own, 98.4 and 18.
    EXPECT_NEAR(content->scaleX(), 1042.0 / 1200, 1e-9);
    EXPECT_NEAR(content->x(), 98.4, 1e-6);
    EXPECT_NEAR(content->y(), 18, 1e-6);
    EXPECT_NEAR(content->height(), 1042, 1e-6);

    // A frame counts as an event window only within 15 seconds of a click on the top tool bar.
    auto topBar = std::make_shared<TopToolsBar>();
    topBar->graphics().beginFill(0);
    topBar->graphics().drawRect(1000, 0, 200, 40);
    screen->stage().addChild(topBar);
    click(1100, 20);
    // One second past the 15-second period, so the frame added next is not taken as an event
    // window.
    loop.advance(16000);
    auto late = std::make_shared<FixtureFrame>();
    late->addChild(box(-100, -100, 300, 300));
    screen->stage().addChild(late);
    // Longer than a full run of 16 ticks, so a fit that was going to happen would have happened by
    // now.
    loop.advance(4000);
    EXPECT_EQ(late->x(), 0);
    EXPECT_FALSE(hud->fixes().isEventWindow(late.get()));
    click(1100, 20);
    auto early = std::make_shared<FixtureFrame>();
    early->addChild(box(-100, -100, 300, 300));
    screen->stage().addChild(early);
    loop.advance(241);
    EXPECT_TRUE(hud->fixes().isEventWindow(early.get()));
    // The frame's content begins at -100, so bringing its left edge to 98.4 takes x to 198.4, and
    // its top edge to 18 takes y to 118. At 300 x 300 it fits without scaling.
    EXPECT_NEAR(early->x(), 198.4, 1e-6);
    EXPECT_NEAR(early->y(), 118, 1e-6);
}

} // namespace

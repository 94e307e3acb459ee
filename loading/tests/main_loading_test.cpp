/*
 * Tests the large loading screen, its panel variant and the registration display on a headless
 * stage, with small fake art registered under the class names the screens look up. Each test puts
 * its pictures in the storage directory first, then shows a screen, lets the loads settle without
 * moving the clock, and steps the screen by broadcasting frames by hand. The screens are
 * singletons that outlive a test body, so they have to be hidden or disposed before the stage they
 * sit on goes away.
 */
#include "loading/MaxLoading.h"
#include "loading/MaxLoadingII.h"
#include "loading/RegisterLoading.h"

#include "instance/LayerManager.h"
#include "loader/LoaderManagerII.h"
#include "loading/tests/loading_fixture.h"
#include "runtime/text/text_field.h"

#include <cmath>

using loading::MaxLoading;
using loading::MaxLoadingII;
using loading::RegisterLoading;

namespace loadingtest {

// The maker's loading art as the screens need it: the named parts and one extra piece.
class FakeMainArt : public rt::Sprite {
    VORNA_OBJECT(FakeMainArt, rt::Sprite)
public:
    FakeMainArt() {
        auto bg = std::make_shared<rt::Sprite>();
        bg->setName("maxLoadingBg");
        addChild(bg);
        for (const char* name : {"loadPro", "childLoadPro", "netTips"}) {
            auto t = rt::TextField::create();
            t->setName(name);
            addChild(t);
        }
        for (const char* name : {"progressBarMc", "childProgressBarMc"}) {
            auto holder = std::make_shared<rt::Sprite>();
            holder->setName(name);
            auto pro = std::make_shared<rt::MovieClip>();
            pro->setName("pro");
            // A hundred frames let a percentage serve directly as the frame number: progress 37 is
            // expected on frame 37.
            pro->setTotalFrames(100);
            holder->addChild(pro);
            addChild(holder);
        }
        // A child that is none of the named parts, so the visibility test also covers art pieces
        // the screen has no name for.
        auto decor = std::make_shared<rt::Sprite>();
        decor->setName("decor");
        addChild(decor);
    }
};

// The fallback background; 10 x 10, so a test can tell it from a downloaded one.
class FakeMainBg : public rt::BitmapData {
    VORNA_OBJECT(FakeMainBg, rt::BitmapData)
public:
    // The arguments are accepted because the class is registered with two int parameters, but they
    // are ignored: the size stays 10 x 10 whatever the caller asks for.
    explicit FakeMainBg(rt::Args = {}) : rt::BitmapData(10, 10, false, 0xFF402010) {}
};

VORNA_DEFINE_CLASS(FakeMainArt, "asset.loading.MainLoadingAsset") {
    cls.constructor<>();
}
VORNA_DEFINE_CLASS(FakeMainBg, "asset.loading.MainLoadingBg") {
    cls.constructorWithArgs({"int", "int"});
}

} // namespace loadingtest

namespace {

class MainLoadingTest : public loadingtest::LoadingFixture {
protected:
    // Releases the singletons while the stage still exists; the base class destroys it afterwards.
    // hasInstance is asked first because asking for the instance of a screen already hidden would
    // create a new one.
    void TearDown() override {
        if (MaxLoading::hasInstance()) MaxLoading::Instance()->hide();
        if (MaxLoadingII::hasInstance()) MaxLoadingII::Instance()->hide();
        if (RegisterLoading::hasInstance()) RegisterLoading::instance()->dispose();
        LoadingFixture::TearDown();
    }
    // Shown on a stage of w x h with the pictures the test put there.
    std::shared_ptr<MaxLoading> showMain(int w, int h) {
        // The stage has to come first, since show needs its pointer. Pictures have to be in place
        // before this call, because loading starts and settles within it; a picture that was not
        // put there must still end its pending state, or the expectation below fails.
        startStage(w, h);
        auto screenUnderTest = MaxLoading::Instance();
        screenUnderTest->show(screen->stagePtr());
        EXPECT_TRUE(settle([&] { return !screenUnderTest->picturesPending(); }));
        return screenUnderTest;
    }
    static std::string text(rt::DisplayObject* art, const char* name) {
        auto* holder = dynamic_cast<rt::DisplayObjectContainer*>(art);
        auto* t = dynamic_cast<rt::TextField*>(holder->getChildByName(name).get());
        return t ? t->text() : "<none>";
    }
    // The art must hold a child of the given name with a clip "pro" inside it; neither step is
    // checked.
    static int barFrame(rt::DisplayObject* art, const char* bar) {
        auto* holder = dynamic_cast<rt::DisplayObjectContainer*>(art);
        auto* barHolder = dynamic_cast<rt::DisplayObjectContainer*>(holder->getChildByName(bar).get());
        return dynamic_cast<rt::MovieClip*>(barHolder->getChildByName("pro").get())->currentFrame();
    }
};

TEST_F(MainLoadingTest, BarAndHighDefinitionBackgroundFollowTheStageSize) {
    struct Case {
        int w, h;
        int barWidth, barX, barY;
        double scale, bgX, bgY;
    };
    // The expected bar widths fit 56 percent of the stage, rounded down and capped at 980: 1333
    // gives 746, while 1920 would give 1075 and gets 980. The background takes the larger of the
    // two stage ratios so that it covers the stage, and the overhang is split evenly. For 1000 x
    // 600 that is 600 / 1080, a width of 1066.667 and an x of -33.333.
    const Case cases[] = {
        {1000, 600, 560, 220, 504, 600 / 1080.0, -33.333, 0},
        {1333, 600, 746, 293, 504, 1333 / 1920.0, 0, -74.906},
        {1920, 1080, 980, 470, 939, 1, 0, 0},
        {800, 480, 448, 176, 384, 480 / 1080.0, -26.667, 0},
    };
    // A small picture: the screen treats it as 1920 x 1080 whatever its pixels.
    putPng("loading_bg_hd.jpg", 192, 108, 0xFF302010);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        // The storage directory carries over to the new runtime, so the picture written once above
        // serves all four cases.
        nextCase();
        auto screenUnderTest = showMain(c.w, c.h);
        rt::Stage::broadcastFrame();
        EXPECT_EQ(screenUnderTest->barText()->width(), c.barWidth);
        EXPECT_EQ(screenUnderTest->bar()->x(), c.barX);
        EXPECT_EQ(screenUnderTest->bar()->y(), c.barY);
        auto* bg = screenUnderTest->hdBg();
        ASSERT_TRUE(bg);
        EXPECT_NEAR(bg->width(), 1920 * c.scale, 1e-6);
        EXPECT_NEAR(bg->height(), 1080 * c.scale, 1e-6);
        EXPECT_NEAR(bg->x(), c.bgX, 1e-3);
        EXPECT_NEAR(bg->y(), c.bgY, 1e-3);
        // Above the black backing, below the art; the art's own background is hidden.
        EXPECT_EQ(screenUnderTest->getChildAt(1).get(), bg);
        // The art counts as 1000 wide and stays centred even when the stage is narrower: at 800
        // its x is -100.
        EXPECT_EQ(screenUnderTest->contentSp()->x(), (c.w - 1000) / 2.0);
        screenUnderTest->hide();
    }
}

TEST_F(MainLoadingTest, ShownProgressEasesTowardsTheTotalAndFillsAtOnceAtTheEnd) {
    auto screenUnderTest = showMain(1000, 600);
    // Nothing shown before the first frame; then 7 after one and about 38.9 after ten.
    screenUnderTest->setProgress(50);
    rt::Stage::broadcastFrame();
    // One frame covers 14 percent of the remaining distance: 50 * 0.14 = 7. After ten frames 50 *
    // (1 - 0.86^10) is about 38.93, which the text rounds down to 38.
    EXPECT_NEAR(screenUnderTest->shownProgress(), 7, 1e-9);
    EXPECT_NEAR(screenUnderTest->fillWidth(), 552 * 0.07, 1e-9);
    for (int i = 1; i < 10; ++i)
        rt::Stage::broadcastFrame();
    EXPECT_NEAR(screenUnderTest->shownProgress(), 38.9, 0.05);
    // The text says what the bar shows, not the total it eases towards.
    EXPECT_EQ(screenUnderTest->barText()->text(), "Yükleniyor   %38");
    // A total of 100 skips the easing, so a single frame takes the bar from about 38.9 to full.
    // The full fill is 552, the bar's 560 less 4 at each end.
    screenUnderTest->setProgress(100);
    rt::Stage::broadcastFrame();
    EXPECT_EQ(screenUnderTest->shownProgress(), 100);
    EXPECT_EQ(screenUnderTest->barText()->text(), "Yükleniyor   %100");
    EXPECT_EQ(screenUnderTest->fillWidth(), 560 - 8);
}

TEST_F(MainLoadingTest, GriffinSheetIsCutIntoEightFramesAndRunsOnTheTip) {
    struct Case {
        int sheetWidth;
        int frameWidth; // 0: no griffin
    };
    // The frame width is the sheet width divided by eight, rounded down. 805 still gives 100 and
    // leaves the last five columns unused; 8 is the narrowest sheet that works, and 7 gives a
    // width of 0 and therefore no frames.
    for (Case c : {Case{800, 100}, Case{805, 100}, Case{8, 1}, Case{7, 0}}) {
        SCOPED_TRACE(c.sheetWidth);
        rt::BitmapData sheet(c.sheetWidth, 4, true, 0);
        // Each pixel of the top row stores its own column, so the first pixel of a cut frame tells
        // where it was taken from: frame 3 of the 800 sheet must read 300.
        for (int x = 0; x < c.sheetWidth; ++x)
            sheet.setPixel32(x, 0, 0xFF000000u | uint32_t(x));
        auto frames = MaxLoading::cutGriffin(sheet);
        ASSERT_EQ(frames.size(), c.frameWidth ? 8u : 0u);
        for (size_t i = 0; i < frames.size(); ++i) {
            EXPECT_EQ(frames[i]->width(), c.frameWidth);
            EXPECT_EQ(frames[i]->height(), 4);
            EXPECT_EQ(frames[i]->getPixel32(0, 0), 0xFF000000u | uint32_t(i * c.frameWidth));
        }
    }

    putPng("loading_grifon.png", 800, 60, 0xFFE2B860);
    auto screenUnderTest = showMain(1000, 600);
    ASSERT_TRUE(screenUnderTest->griffin());
    screenUnderTest->setProgress(100);
    const auto& frames = screenUnderTest->griffinFrames();
    // Thirty ticks go past a full cycle: each picture lasts three ticks, tick 24 returns to frame
    // 0 and tick 30 shows frame 2. With the total at 100 the fill is complete from the first tick,
    // so x stays at 696, with 80 of the frame's 100 pixels behind the tip. Only y moves, by at
    // most 3 around 474.
    for (int tick = 1; tick <= 30; ++tick) {
        rt::Stage::broadcastFrame();
        auto* g = screenUnderTest->griffin();
        ASSERT_EQ(g->bitmapData(), frames[(tick / 3) % 8]) << tick;
        EXPECT_NEAR(g->x(), 220 + 4 + 552 - 100 * 0.8, 1e-9);
        EXPECT_NEAR(g->y(), 504 - 60 + 30 + std::sin(tick / 6.0) * 3, 1e-9);
    }
    // The griffin and the bar stay on top.
    EXPECT_EQ(screenUnderTest->getChildAt(screenUnderTest->numChildren() - 1).get(), screenUnderTest->griffin());
}

TEST_F(MainLoadingTest, LoadingBackgroundOfAnUnexpectedSizeIsReplaced) {
    struct Case {
        int w, h;
        bool used;
    };
    // The accepted range includes both 900 x 500 and 1000 x 600. The refused sizes each break one
    // limit, two of them by a single pixel, and must end up with the 10 x 10 fallback.
    const Case cases[] = {{960, 560, true}, {900, 500, true}, {1000, 600, true}, {1200, 600, false},
                          {899, 560, false}, {960, 601, false}};
    startStage(1000, 600);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        auto screenUnderTest = MaxLoading::Instance();
        auto bg = std::make_shared<rt::BitmapData>(c.w, c.h, false, 0xFF000000);
        screenUnderTest->addBgToMc("asset.loading.MainLoadingBg", bg);
        auto* holder = dynamic_cast<rt::DisplayObjectContainer*>(
            dynamic_cast<rt::DisplayObjectContainer*>(screenUnderTest->loadingMc())->getChildByName("maxLoadingBg").get());
        ASSERT_EQ(holder->numChildren(), 1);
        auto* shown = dynamic_cast<rt::Bitmap*>(holder->getChildAt(0).get());
        EXPECT_EQ(shown->bitmapData()->width(), c.used ? c.w : 10);
        // Hiding drops the instance, so the next case starts with an empty background holder and
        // its child count of 1 holds.
        screenUnderTest->hide();
    }
    auto screenUnderTest = MaxLoading::Instance();
    // A null picture is replaced by the registered fallback, which accounts for the one child
    // counted below.
    screenUnderTest->addBgToMc("asset.loading.MainLoadingBg", nullptr);
    screenUnderTest->addBgToMc("asset.loading.NoSuchBitmap", nullptr); // no art for it: nothing added
    auto* holder = dynamic_cast<rt::DisplayObjectContainer*>(
        dynamic_cast<rt::DisplayObjectContainer*>(screenUnderTest->loadingMc())->getChildByName("maxLoadingBg").get());
    EXPECT_EQ(holder->numChildren(), 1);
}

TEST_F(MainLoadingTest, ArtTextsShowTotalAndItemAndOnlyTheBackgroundStaysVisible) {
    auto screenUnderTest = showMain(1000, 600);
    auto* art = screenUnderTest->loadingMc();
    // These are the texts before any progress is set: the total starts at 1 and the item at 0.
    EXPECT_EQ(text(art, "loadPro"), "Genel İlerleme   %1");
    EXPECT_EQ(text(art, "childLoadPro"), "     İlerle%0");
    screenUnderTest->setProgress(37);
    screenUnderTest->setItemLoaderInfo(0.5, "");
    EXPECT_EQ(text(art, "loadPro"), "Genel İlerleme   %37");
    EXPECT_EQ(text(art, "childLoadPro"), "     İlerle%50");
    EXPECT_EQ(barFrame(art, "progressBarMc"), 37);
    EXPECT_EQ(barFrame(art, "childProgressBarMc"), 50);
    // The item's share arrives as a fraction and is rounded down to a percentage, so 0.257 reads
    // 25. A name goes before the five spaces, which remain when the name is empty.
    screenUnderTest->setItemLoaderInfo(0.257, "harita");
    EXPECT_EQ(text(art, "childLoadPro"), "harita     İlerle%25");
    auto* holder = dynamic_cast<rt::DisplayObjectContainer*>(art);
    for (int i = 0; i < holder->numChildren(); ++i) {
        auto child = holder->getChildAt(i);
        EXPECT_EQ(child->visible(), child->name() == "maxLoadingBg") << child->name();
    }
}

TEST_F(MainLoadingTest, HideReleasesEverythingAndTheNextInstanceIsNew) {
    putPng("loading_bg_hd.jpg", 192, 108, 0xFF302010);
    putPng("loading_grifon.png", 80, 10, 0xFFE2B860);
    auto screenUnderTest = showMain(1000, 600);
    ASSERT_TRUE(screenUnderTest->hdBg() && screenUnderTest->griffin());
    // Held here so that the pixels can still be asked whether they were disposed after the screen
    // has let go of its bitmap.
    auto hdPixels = screenUnderTest->hdBg()->bitmapData();
    screenUnderTest->hide();
    EXPECT_EQ(screenUnderTest->parent(), nullptr);
    EXPECT_EQ(screenUnderTest->numChildren(), 0);
    EXPECT_EQ(screenUnderTest->loadingMc(), nullptr);
    EXPECT_EQ(screenUnderTest->bar(), nullptr);
    EXPECT_TRUE(hdPixels->disposed());
    EXPECT_FALSE(MaxLoading::hasInstance());
    rt::Stage::broadcastFrame(); // no layout after hide
    EXPECT_EQ(screenUnderTest->griffinTick(), 0);
    // The old screen is still held by the local pointer, so a new one cannot reuse its address and
    // the comparison really tells two objects apart.
    EXPECT_NE(MaxLoading::Instance(), screenUnderTest);
}

TEST_F(MainLoadingTest, PanelWhoseModuleNeverArrivesStaysSilent) {
    startStage(1000, 600);
    auto container = std::make_shared<rt::Sprite>();
    auto panel = MaxLoadingII::Instance();
    // With no art loaded, the progress calls must be accepted without effect: nothing is created
    // and the container stays empty.
    panel->show(container);
    panel->setProgress(40);
    panel->setItemLoaderInfo(0.3, "x");
    EXPECT_EQ(panel->loadingMc(), nullptr);
    EXPECT_EQ(container->numChildren(), 0);
    // The module's address fails; its completion finds no art and does nothing.
    settle([] { return loader::LoaderManagerII::instance().waitingCount() == 0 &&
                       loader::LoaderManagerII::instance().lanes()[0] == nullptr; });
    EXPECT_EQ(container->numChildren(), 0);
    panel->hide();
    EXPECT_FALSE(MaxLoadingII::hasInstance());
}

TEST_F(MainLoadingTest, RegistrationDisplayFollowsItsProgressByFrame) {
    startStage(1333, 600);
    auto display = RegisterLoading::instance();
    auto* mc = display->loadingMc();
    ASSERT_TRUE(mc);
    EXPECT_EQ(mc->currentFrame(), 1);
    for (const char* bg : {"bg1", "bg2"})
        EXPECT_EQ(dynamic_cast<rt::MovieClip*>(mc->getChildByName(bg).get())->currentFrame(), 1) << bg;
    display->show();
    // Centred on the stage's top layer.
    auto top = instance::LayerManager::Instance().getLayerByType(instance::LayerManager::STAGE_TOP_LAYER);
    EXPECT_TRUE(top && top->contains(display.get()));
    // The tolerance of 1 leaves room for positions rounded to whole pixels, as half of 1333 is
    // 666.5.
    EXPECT_NEAR(display->x() + mc->width() / 2, 1333 / 2.0, 1);
    EXPECT_NEAR(display->y() + mc->height() / 2, 600 / 2.0, 1);
    display->setProgress(50);
    // The clip must stop on the frame that equals the progress; if it kept playing, later frames
    // would move the display on by themselves.
    EXPECT_EQ(mc->currentFrame(), 50);
    EXPECT_FALSE(mc->isPlaying());
    bool called = false;
    // The callback has to run inside exit itself, since the flag is checked without another turn
    // of the loop. The local pointer keeps the display alive for the checks that follow its
    // release.
    display->exit([&] { called = true; });
    EXPECT_TRUE(called);
    EXPECT_EQ(display->parent(), nullptr);
    EXPECT_EQ(display->numChildren(), 0);
    EXPECT_FALSE(RegisterLoading::hasInstance());
}

} // namespace

/*
 * Drives the loading screen against the test platform: a test starts a stage, usually stores the
 * intro files, shows the screen, moves the clock to chosen moments and compares layout, alphas,
 * sounds and text with worked-out numbers. The screen is one shared instance that outlives a
 * single test, so it is disposed of between cases and at teardown. Order matters: the stage and
 * the files come before show, and the timed frames come after loading has settled.
 */
#include "loading/SmallLoading.h"

#include "loading/tests/loading_fixture.h"
#include "runtime/platform/platform.h"
#include "runtime/text/text_field.h"

#include <cmath>

using loading::SmallLoading;

namespace {

const std::string INTRO = "vusk-intro/2d776cc5d8b1/";

class SmallLoadingTest : public loadingtest::LoadingFixture {
protected:
    // The screen goes first, while the fixture's stage is still there; left alone, the shared
    // instance would carry its children into the next test.
    void TearDown() override {
        screenUnderTest->dispose();
        LoadingFixture::TearDown();
    }
    // The default logo is 2.5 times as wide as it is high, so a logo laid out 400 wide is 160
    // high; the numbers in the tests build on that ratio.
    void putIntro(int logoW = 500, int logoH = 200) {
        putPng(INTRO + "gate.jpg", 64, 40, 0xFF203040);
        putPng(INTRO + "logo.png", logoW, logoH, 0xFFE2B860);
        // The explicit length of 10 keeps the zero bytes of the header; built from the bare
        // literal, the string would end after its fourth byte.
        putFile(INTRO + "sting.mp3", std::string("ID3\x03\x00\x00\x00\x00\x00\x00", 10) + std::string(400, 'x'));
    }
    // Shown with the intro; waits for both pictures and the chime.
    void showIntro() {
        screenUnderTest->show(true);
        // Later checks read these layers directly, so the helper waits until they exist before the
        // clock is moved.
        ASSERT_TRUE(settle([&] {
            return screenUnderTest->gate() && screenUnderTest->brand() && screenUnderTest->chimeReady();
        }));
    }
    // A missing or differently typed clip gives null here, because dynamic_cast passes null
    // through, so callers can test one pointer.
    rt::DisplayObjectContainer* percentageMc() const {
        auto* mc = dynamic_cast<rt::DisplayObjectContainer*>(screenUnderTest->loadingMc());
        return mc ? dynamic_cast<rt::DisplayObjectContainer*>(mc->getChildByName("PercentageMc").get()) : nullptr;
    }
    // A missing field yields a marker text, so a comparison fails with a readable value.
    std::string percentText() const {
        auto* mc = percentageMc();
        auto* t = mc ? dynamic_cast<rt::TextField*>(mc->getChildByName("txtPercent").get()) : nullptr;
        return t ? t->text() : "<none>";
    }
    // The chime cases expect exactly 0 or 1 here, which relies on the record being empty when each
    // case starts.
    size_t plays() const { return rt::Platform::instance().recordingSound()->plays.size(); }
    // The clip must hang directly on the screen: one that has been made but not yet added counts
    // as not shown.
    bool showsPercentage() const {
        auto* mc = screenUnderTest->loadingMc();
        return mc && mc->parent() == screenUnderTest.get() && percentageMc()->visible();
    }

    std::shared_ptr<SmallLoading> screenUnderTest = SmallLoading::Instance();
};

TEST_F(SmallLoadingTest, IntroLaysOutOnDesignAndWideStages) {
    // Expected values for a 600 high stage. At width 1000 the logo takes 0.4 of the width, but 0.4
    // of 1333 would be 533.2, and 444 is expected instead, which is 0.74 of the height. The
    // sweep's horizontal scale follows the width (0.035 x 1333 = 46.655), while the vertical one
    // stays at 4.8.
    struct Case {
        int w, h;
        double logoWidth, logoCentreY, sweepRx, sweepRy;
    };
    for (Case c : {Case{1000, 600, 400, 276, 35, 4.8}, Case{1333, 600, 444, 276, 46.655, 4.8}}) {
        SCOPED_TRACE(c.w);
        nextCase();
        startStage(c.w, c.h);
        putIntro();
        showIntro();
        auto* logo = screenUnderTest->brand();
        EXPECT_NEAR(logo->width(), c.logoWidth, 1e-9);
        // The centre is compared because the logo's height differs: 160 puts its top at 196, 177.6
        // puts it at 187.2, and both centre on 276.
        EXPECT_NEAR(logo->y() + logo->height() / 2, c.logoCentreY, 1e-9);
        EXPECT_NEAR(logo->x(), (c.w - c.logoWidth) / 2, 1e-9);
        EXPECT_NEAR(screenUnderTest->sweep()->scaleX(), c.sweepRx, 1e-9);
        EXPECT_NEAR(screenUnderTest->sweep()->scaleY(), c.sweepRy, 1e-9);
        // The gate covers the stage: 64 x 40 scaled by the larger ratio, centred.
        auto* gate = screenUnderTest->gate();
        // For 1000 x 600 the ratios are 15.625 and 15, so the gate becomes 1000 x 625. Taking 15
        // would make it 960 wide and leave bare strips at the sides.
        const double k = std::max(c.w / 64.0, c.h / 40.0);
        EXPECT_NEAR(gate->width(), 64 * k, 1e-9);
        EXPECT_NEAR(gate->height(), 40 * k, 1e-9);
        EXPECT_NEAR(gate->x(), (c.w - 64 * k) / 2, 1e-9);
        // Layer order: gate, fogs, gate light, logo, sweep.
        auto* intro = screenUnderTest->intro();
        EXPECT_EQ(intro->getChildAt(0).get(), gate);
        // Index 4 leaves 1 to 3 to the fogs and the gate light, so a layer added below the logo
        // shifts these numbers.
        EXPECT_EQ(intro->getChildAt(4).get(), logo);
        EXPECT_EQ(intro->getChildAt(5).get(), screenUnderTest->sweep());
        screenUnderTest->dispose();
    }
}

TEST_F(SmallLoadingTest, SweepPeaksAtTheMiddleOfItsWindow) {
    startStage(1000, 600);
    putIntro();
    showIntro();
    // At 1280 the sweep is halfway across the logo: with the logo at 300, 196 and 400 x 160 in
    // size, that is x = 500 and y = 312.8.
    frameAt(1280);
    auto* logo = screenUnderTest->brand();
    auto* sweep = screenUnderTest->sweep();
    EXPECT_NEAR(sweep->alpha(), 0.87, 1e-9);
    EXPECT_NEAR(sweep->x(), logo->x() + logo->width() * 0.5, 1e-9);
    EXPECT_NEAR(sweep->y(), logo->y() + logo->height() * 0.73, 1e-9);
    EXPECT_NEAR(logo->alpha(), 1, 1e-9);
    frameAt(1600);
    EXPECT_NEAR(sweep->alpha(), 0, 1e-9);
}

TEST_F(SmallLoadingTest, ChimePlaysOnlyWhenTheFirstFrameAfterItsMomentIsInTime) {
    struct Case {
        std::vector<double> frames;
        bool plays;
    };
    // The cases pin both ends of the window: a first frame at 1180 or at 1260 still plays, while
    // 1179 followed by 1261 steps over it by one millisecond on either side.
    const Case cases[] = {
        {{1170, 1190, 1230}, true},
        {{1180}, true},
        {{1260}, true},
        {{1170, 1270}, false}, // the frame gap jumps over the whole window
        {{1179, 1261}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frames.front() << ".." << c.frames.back());
        nextCase();
        startStage(1000, 600);
        putIntro();
        showIntro();
        for (double t : c.frames)
            frameAt(t);
        frameAt(1400); // a late frame never plays a chime that was passed over
        // This has to be an ASSERT, because the block below reads the first record and there must
        // be one.
        ASSERT_EQ(plays(), c.plays ? 1u : 0u);
        if (c.plays) {
            const auto& play = rt::Platform::instance().recordingSound()->plays.front();
            EXPECT_NEAR(play.volume, 0.42, 1e-9);
            EXPECT_EQ(play.loops, 0);
            EXPECT_EQ(play.startMs, 0);
            EXPECT_NE(play.url.find("app-storage:/site/" + INTRO + "sting.mp3"), std::string::npos);
        }
        screenUnderTest->dispose();
    }
}

TEST_F(SmallLoadingTest, PercentageIsRevealedAtOnceOrWhenTheIntroEnds) {
    startStage(1000, 600);
    // Without the intro there is nothing to wait for, so the percentage is up as soon as show
    // returns and starts at 1.
    screenUnderTest->show(false);
    EXPECT_TRUE(showsPercentage());
    EXPECT_EQ(percentText(), "1");
    EXPECT_EQ(screenUnderTest->intro(), nullptr);
    // Centred plus the fixed offset.
    auto* mc = screenUnderTest->loadingMc();
    EXPECT_NEAR(mc->x(), (1000 - mc->width()) / 2 + 205, 1e-9);
    EXPECT_NEAR(mc->y(), (600 - mc->height()) / 2 + 105, 1e-9);
    screenUnderTest->setProgress(37);
    EXPECT_EQ(percentText(), "37");
    // Empties the shared screen so that the second half starts without the percentage clip already
    // in place.
    screenUnderTest->dispose();

    putIntro();
    showIntro();
    // The last millisecond before the reveal and the moment itself are both checked, which fixes
    // the intro's end at exactly 2500.
    frameAt(2499);
    EXPECT_FALSE(showsPercentage());
    frameAt(2500);
    EXPECT_TRUE(showsPercentage());
    // On top of the intro.
    EXPECT_EQ(screenUnderTest->getChildAt(screenUnderTest->numChildren() - 1).get(), screenUnderTest->loadingMc());
}

TEST_F(SmallLoadingTest, ExitReleasesEverythingAndAnotherShowStartsOver) {
    startStage(1000, 600);
    putIntro();
    showIntro();
    // 1200 lies within the chime's window, so a sound has been started by the time exit is called
    // and the stop check below has something to look at.
    frameAt(1200);
    ASSERT_EQ(plays(), 1u);
    screenUnderTest->setProgress(64);
    rt::Value handed;
    // The callback must have run by the time exit returns, since its argument is compared on the
    // next line.
    screenUnderTest->exit([&](rt::Value v) { handed = v; }, rt::Value("main"));
    EXPECT_EQ(handed.toString(), "main");
    EXPECT_EQ(screenUnderTest->parent(), nullptr);
    EXPECT_EQ(screenUnderTest->numChildren(), 0);
    EXPECT_EQ(screenUnderTest->intro(), nullptr);
    EXPECT_EQ(screenUnderTest->loadingMc(), nullptr);
    EXPECT_FALSE(screenUnderTest->hasInit());
    EXPECT_GE(rt::Platform::instance().recordingSound()->plays.front().stoppedAtMs, 0);
    // No reveal and no frame drawing after it.
    frameAt(3000);
    // 3000 is past the reveal at 2500, so a frame handler that survived exit would have added the
    // percentage clip again.
    EXPECT_EQ(screenUnderTest->numChildren(), 0);

    screenUnderTest->exit(); // no callback: only disposes
    screenUnderTest->show(false);
    // The progress of 64 set before exit must not come back: a new show counts from 1.
    EXPECT_EQ(percentText(), "1");
    EXPECT_TRUE(showsPercentage());
}

TEST_F(SmallLoadingTest, BadIntroFilesLeaveTheirLayersOutSilently) {
    startStage(1000, 600);
    // This file exists but holds no picture, so it covers content that cannot be decoded, while
    // the other two cover files that are absent.
    putFile(INTRO + "gate.jpg", "<html>not a picture</html>");
    // logo.png and sting.mp3 are missing.
    screenUnderTest->show(true);
    // showIntro cannot be used here, as it waits for pictures that never come; the end of loading
    // is awaited instead.
    ASSERT_TRUE(settle([&] { return !screenUnderTest->introLoading(); }));
    EXPECT_EQ(screenUnderTest->gate(), nullptr);
    EXPECT_EQ(screenUnderTest->brand(), nullptr);
    frameAt(1200);
    frameAt(2400);
    EXPECT_EQ(plays(), 0u);
    EXPECT_EQ(screenUnderTest->sweep()->alpha(), 0);
    // The expected value uses the screen's own ramp, so this checks the factor 0.18 and the times
    // 1450 and 2170, not the shape of the curve.
    EXPECT_NEAR(screenUnderTest->gateLight()->alpha(), 0.18 * SmallLoading::ramp(2400, 1450, 2170), 1e-9);
    // The background fill shows where no glow reaches.
    EXPECT_EQ(screen->pixel(2, 2), 0xFF081321u);
    // The intro keeps its full length even with layers left out, so the reveal still comes at
    // 2500.
    frameAt(2500);
    EXPECT_TRUE(showsPercentage());
}

} // namespace

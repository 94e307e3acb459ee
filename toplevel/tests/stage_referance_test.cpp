/*
 * Checks the stage reference itself: logical sizes and viewport placement per platform, when
 * resize events go out, the single setup, and the shift that keeps a focused text field above the
 * soft keyboard. Each test sets the platform and a headless stage through start(), then resizes
 * it, moves the focus or advances the loop, and reads the static state back. That state is shared
 * by the whole class, so a test depends on its own TestRuntime to begin from a clean one.
 */
#include "toplevel/StageReferance.h"

#include "runtime/backend/headless/headless_stage.h"
#include "runtime/display/input_events.h"
#include "runtime/loop/event_loop.h"
#include "runtime/platform/runtime_facts.h"
#include "runtime/tests/support/test_runtime.h"
#include "runtime/text/text_field.h"

#include <gtest/gtest.h>

using toplevel::StageReferance;

namespace {

class StageReferanceTest : public ::testing::Test {
protected:
    rt::test::TestRuntime runtime;
    // A stage in the runtime's no-scale mode, as the shell's screen mode leaves it.
    void start(rt::PlatformKind platform, int w, int h) {
        // The platform comes before setup, which decides from it whether a game viewport is made.
        rt::RuntimeFacts::instance().setPlatform(platform);
        screen = std::make_unique<rt::HeadlessStage>(w, h);
        screen->stage().setScaleMode("noScale");
        screen->stage().setAlign("TL");
        StageReferance::setup(screen->stagePtr());
    }
    // Declared after runtime and therefore destroyed before it.
    std::unique_ptr<rt::HeadlessStage> screen;
};

// One screen and the layout expected for it. For campaign rows x is not compared, so the value
// there has no effect.
struct SizeCase {
    rt::PlatformKind platform;
    int w, h;
    bool campaign;
    int logicalW, logicalH;
    double scale, x;
};

// The phone scale is the smaller of w / 1000 and h / 600, and logical sizes are cut to whole
// numbers. For 2400 by 1080 that is 1.8 and 1333; 1333 * 1.8 = 2399.4 leaves 0.6 pixels, half of
// which is the x of 0.3. For 2560 by 1600 the width decides: 2.56, giving 1000 by 625. Desktop
// sizes pass through unscaled.
TEST_F(StageReferanceTest, LogicalSizesForDesktopWideScreensAndPhones) {
    const SizeCase cases[] = {
        {rt::PlatformKind::Windows, 700, 400, false, 700, 400, 1, 0},
        {rt::PlatformKind::Linux, 2400, 1080, false, 2400, 1080, 1, 0},
        {rt::PlatformKind::Android, 2400, 1080, false, 1333, 600, 1.8, 0.3},
        {rt::PlatformKind::Android, 2400, 1080, true, 1568, 705, 1.53, 0},
        {rt::PlatformKind::Android, 1920, 1080, false, 1066, 600, 1.8, 0.6},
        {rt::PlatformKind::Android, 2000, 1200, false, 1000, 600, 2, 0},
        {rt::PlatformKind::Android, 2560, 1600, false, 1000, 625, 2.56, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << (c.campaign ? " campaign" : ""));
        rt::test::TestRuntime sizeRuntime; // each size meets a stage reference set up for the first time
        // Set after the fresh runtime and before start(), because setup already computes the sizes
        // with this flag.
        StageReferance::campaignViewport = c.campaign;
        start(c.platform, c.w, c.h);
        EXPECT_EQ(StageReferance::stageWidth(), c.logicalW);
        EXPECT_EQ(StageReferance::stageHeight(), c.logicalH);
        auto viewport = StageReferance::viewport();
        ASSERT_EQ(bool(viewport), c.platform == rt::PlatformKind::Android);
        if (viewport) {
            EXPECT_EQ(StageReferance::layoutRoot(), viewport.get());
            EXPECT_EQ(viewport->name(), "vuskAndroidGameViewport");
            EXPECT_EQ(viewport->parent(), &screen->stage());
            EXPECT_NEAR(viewport->scaleX(), c.scale, 1e-9);
            if (!c.campaign) {
                EXPECT_NEAR(viewport->x(), c.x, 1e-6);
            }
        } else {
            EXPECT_EQ(StageReferance::layoutRoot(), &screen->stage());
        }
        // The screen is a fixture member and would outlive this round's runtime, so it is let go
        // first.
        screen.reset();
    }
    // The game sizes do not follow the stage below 800 by 480. The scales are taken against 1000
    // by 600, so both are 0.8.
    start(rt::PlatformKind::Windows, 700, 400);
    EXPECT_EQ(StageReferance::gameStageWidth(), 800);
    EXPECT_EQ(StageReferance::gameStageHeight(), 480);
    EXPECT_DOUBLE_EQ(StageReferance::gameScaleX(), 0.8);
    EXPECT_DOUBLE_EQ(StageReferance::gameScaleY(), 0.8);
}

// A phone turned upright for a moment must not lay the game out anew: width, height and viewport
// offset all stay as computed for 2400 by 1080.
TEST_F(StageReferanceTest, PortraitKeepsTheLastLandscapeLayout) {
    start(rt::PlatformKind::Android, 2400, 1080);
    screen->resize(1080, 2400);
    EXPECT_EQ(StageReferance::stageWidth(), 1333);
    EXPECT_EQ(StageReferance::stageHeight(), 600);
    EXPECT_NEAR(StageReferance::viewport()->x(), 0.3, 1e-6);
}

// A listener of default priority on the stage must already read the new width, so the reference
// has to handle RESIZE ahead of it. Its own listeners get one event for the change, not one for
// width and one for height.
TEST_F(StageReferanceTest, ResizeIsHandledBeforeDefaultListenersAndCommitSendsOnce) {
    start(rt::PlatformKind::Windows, 1000, 600);
    int seenWidth = 0;
    screen->stage().addEventListener(rt::Event::RESIZE,
                                     [&](rt::Event&) { seenWidth = StageReferance::stageWidth(); });
    int events = 0;
    StageReferance::addEventListener(rt::Event::RESIZE, [&](rt::Event&) { ++events; });
    screen->resize(1200, 700);
    EXPECT_EQ(seenWidth, 1200);
    EXPECT_EQ(events, 1);
    // The resize has already been sent, so there is nothing pending and the count stays at 1.
    StageReferance::commit();
    StageReferance::setStageWidth(1200); // unchanged: no flag
    StageReferance::commit();
    EXPECT_EQ(events, 1);
    // The next frame end always sends one more.
    rt::Stage::broadcastFrame();
    EXPECT_EQ(events, 2);
    // The extra event belongs to the resize, not to every frame, so a second frame adds none.
    rt::Stage::broadcastFrame();
    EXPECT_EQ(events, 2);
}

TEST_F(StageReferanceTest, SetupOnceAndTheClassIsReachableByName) {
    start(rt::PlatformKind::Windows, 1000, 600);
    rt::HeadlessStage other(500, 500);
    // A second setup with another stage is ignored; the first one stays in use.
    StageReferance::setup(other.stagePtr());
    EXPECT_EQ(StageReferance::stage(), &screen->stage());
    EXPECT_FALSE(screen->stage().stageFocusRect());
    const rt::ClassInfo& cls = StageReferance::staticClass();
    EXPECT_EQ(cls.name(), "com.brelwick.toplevel.StageReferance");
    EXPECT_EQ(cls.getStatic("stage").object().get(), &screen->stage());
}

// A text field inside a top-level sprite whose bottom edge is at `bottom` stage pixels.
std::shared_ptr<rt::TextField> fieldIn(rt::DisplayObjectContainer& parent, double bottom) {
    auto field = rt::TextField::create();
    field->setType("input");
    field->setWidth(200);
    field->setHeight(40);
    // The position is in the parent's own coordinates. In a viewport of scale 2 a bottom of 450 is
    // therefore 900 on the stage.
    field->setY(bottom - 40);
    parent.addChild(field);
    return field;
}

// The field's bottom must end 12 above the keyboard, at 700 - 12 = 688. From 900 that takes a
// shift of 212, and the field in the panel, at 750, needs 62. The shift is applied to the stage's
// direct child, so everything inside it moves along.
TEST_F(StageReferanceTest, SoftKeyboardSlidesTheFocusedFieldsTopLevelObject) {
    start(rt::PlatformKind::Android, 2000, 1200); // scale 2, viewport at (0, 0)
    auto viewport = StageReferance::viewport();
    auto field = fieldIn(*viewport, 450); // stage bottom 900
    screen->stage().setFocus(field);
    screen->stage().showSoftKeyboard(rt::RectF(0, 700, 2000, 500));
    EXPECT_DOUBLE_EQ(StageReferance::keyboardOffset(), 212);
    EXPECT_DOUBLE_EQ(viewport->y(), -212);
    // The next tick finds the field at 688: nothing moves further.
    rt::EventLoop::instance().advance(100);
    EXPECT_DOUBLE_EQ(viewport->y(), -212);

    // Focus moves to a field of another top-level object: the viewport goes back first.
    auto panel = std::make_shared<rt::Sprite>();
    screen->stage().addChild(panel);
    // The panel is unscaled, so here 750 is also the position on the stage.
    auto second = fieldIn(*panel, 750);
    screen->stage().setFocus(second);
    rt::EventLoop::instance().advance(100);
    EXPECT_DOUBLE_EQ(viewport->y(), 0);
    EXPECT_DOUBLE_EQ(panel->y(), -62);

    // A resize puts the shifted object back at once; the next tick shifts it again.
    screen->resize(2000, 1201);
    EXPECT_DOUBLE_EQ(panel->y(), 0);
    rt::EventLoop::instance().advance(100);
    EXPECT_DOUBLE_EQ(panel->y(), -62);

    // Hiding the keyboard restores the object at once, without waiting for a tick, and forgets
    // which object was shifted.
    screen->stage().hideSoftKeyboard();
    EXPECT_DOUBLE_EQ(panel->y(), 0);
    EXPECT_DOUBLE_EQ(StageReferance::keyboardOffset(), 0);
    EXPECT_EQ(StageReferance::keyboardRoot(), nullptr);
}

} // namespace

/*
 * Drives the tip manager through a headless stage, where moving the pointer on and off a control
 * shows and hides its tip. The tests place controls of a known size, point at them and read the
 * tip's position, direction and parent. The stage is 1000 x 600 and the layer lies at its origin,
 * so tip positions can be compared with stage positions directly. The manager needs setup() with
 * the layer before it can show a tip; the static placement function is tested without it.
 */
#include "loader/LoaderManagerII.h"
#include "runtime/display/input_events.h"
#include "ui/tests/framework_fixture.h"
#include "utils/IManualSize.h"

using fixture::BoxTip;
using fixture::FrameworkTest;
using fixture::Widget;

namespace {

class TipsTest : public FrameworkTest {
protected:
    // The manager holds its container weakly, so the layer member keeps it alive. setup() is left
    // to the tests, because one of them checks the state before it.
    void SetUp() override {
        FrameworkTest::SetUp();
        factory().setupText(R"(<style name="tips">
            <component stylename="tip.Box" classname="test.ui.BoxTip"/>
            <component stylename="tip.Wide" classname="test.ui.BoxTip" width="900"/>
          </style>)");
        layer = std::make_shared<rt::Sprite>();
        screen->stage().addChild(layer);
    }
    // A 100 x 30 control at (x, y) whose tip is placed by directions.
    std::shared_ptr<Widget> control(double x, double y, const std::string& directions,
                                    const std::string& style = "tip.Box") {
        auto w = std::make_shared<Widget>();
        // The drawn rectangle gives the pointer something to hit.
        w->graphics().beginFill(0x808080);
        w->graphics().drawRect(0, 0, 100, 30);
        screen->stage().addChild(w);
        w->beginChanges();
        w->move(x, y);
        w->setWidth(100);
        w->setHeight(30);
        // Directions count only for a tip that does not follow the pointer.
        w->setIsFollowMouse(false);
        w->setTipDirctions(directions);
        w->setTipGapV(4);
        w->setTipGapH(6);
        w->setTipStyle(style);
        w->setTipData("hello");
        w->commitChanges();
        return w;
    }
    // Reads the manager's cache, which keeps a tip after it is hidden. A result that is not null
    // does not mean the tip is on the stage; check parent() for that.
    BoxTip* shownTip(const std::string& style = "tip.Box") {
        return dynamic_cast<BoxTip*>(ui::ShowTipManager::Instance().cachedTip(style));
    }
    std::shared_ptr<rt::Sprite> layer;
};

TEST_F(TipsTest, NothingIsShownBeforeSetupOrWithoutData) {
    auto w = control(400, 300, "0");
    // Without a container showTip returns before it creates a tip, so the cache stays empty.
    ui::ShowTipManager::Instance().showTip(w.get());
    EXPECT_EQ(shownTip(), nullptr);
    ui::ShowTipManager::Instance().hideTip(w.get());

    ui::ShowTipManager::Instance().setup(layer);
    // The roll-over listener ignores a target whose data is empty text.
    w->setTipData("");
    screen->move(450, 315);
    EXPECT_EQ(layer->numChildren(), 0);
}

// A control's position and direction list, with the direction and the tip position expected for
// them.
struct SideCase {
    double x, y;
    const char* directions;
    int direction;
    rt::Point at;
};

// Above a control at 400, 300 the tip lands at 400 + (100 - 120) / 2 = 390 and 300 - 40 - 4 = 256.
// At x 950 it would span 940 to 1060, so it moves back by 60 to 880.
TEST_F(TipsTest, TheFirstSideThatFitsOrTheLeastShift) {
    ui::ShowTipManager::Instance().setup(layer);
    // Tip 120 x 40, control 100 x 30, gaps 6 across and 4 down.
    const SideCase cases[] = {
        {400, 300, "0,3", 0, {390, 256}},  // above fits
        {400, 0, "0,3", 3, {390, 34}},     // above is blocked at the top: below
        {0, 300, "1", 1, {-126, 295}},     // left alone at the left edge: blocked, no shift
        {950, 300, "0", 0, {880, 256}},    // above, shifted back onto the stage
        {400, 300, "7", 7, {506, 334}},    // a corner that fits
        {900, 580, "7,5", 7, {1006, 614}}, // neither corner fits: the first listed wins the tie
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.directions << " at " << c.x << "," << c.y);
        // The cases share one cached tip, so each pass must overwrite the direction and place of
        // the pass before.
        auto w = control(c.x, c.y, c.directions);
        screen->move(c.x + 5, c.y + 5);
        BoxTip* tip = shownTip();
        ASSERT_TRUE(tip);
        EXPECT_EQ(tip->parent(), layer.get());
        EXPECT_EQ(tip->direction, c.direction);
        EXPECT_EQ(rt::Point(tip->x(), tip->y()), c.at);
        EXPECT_EQ(tip->data.toString(), "hello");
        screen->move(5, 595);
        EXPECT_EQ(tip->parent(), nullptr);
        // Two cases use the same spot, so a control left behind would lie under a later one.
        w->removeFromParent(true);
    }
}

TEST_F(TipsTest, AWideTipIsCentredAndAFollowingTipStaysOnTheStage) {
    ui::ShowTipManager::Instance().setup(layer);
    auto w = control(0, 0, "3", "tip.Wide");
    screen->move(5, 5);
    BoxTip* wide = shownTip("tip.Wide");
    ASSERT_TRUE(wide);
    // A tip this wide ignores the direction list and is centred: (1000 - 900) / 2 = 50 and (600 -
    // 40) / 2 = 280.
    EXPECT_EQ(rt::Point(wide->x(), wide->y()), rt::Point(50, 280));
    screen->move(500, 500);

    auto follower = control(850, 500, "0");
    follower->setIsFollowMouse(true);
    screen->move(900, 510);
    BoxTip* tip = shownTip();
    ASSERT_TRUE(tip);
    EXPECT_EQ(tip->x(), 880); // 900 + 6 would end past 1000
    EXPECT_EQ(tip->y(), 514);
    screen->move(870, 525);
    // Here 870 + 6 + 120 = 996 still fits, so the plain gaps apply: 876 across and 525 + 4 = 529
    // down.
    EXPECT_EQ(tip->x(), 876);
    EXPECT_EQ(tip->y(), 529);
}

TEST_F(TipsTest, ATargetDestroyedWithoutDisposeWhileItsTipShowsIsLetGo) {
    ui::ShowTipManager::Instance().setup(layer);
    for (bool follows : {false, true}) {
        SCOPED_TRACE(follows ? "following" : "by directions");
        auto w = control(400, 300, "0");
        w->setIsFollowMouse(follows);
        screen->move(450, 315);
        BoxTip* tip = shownTip();
        ASSERT_TRUE(tip && tip->parent());
        screen->stage().removeChild(w);
        // Drops the last reference without dispose(), so the manager has to notice by itself that
        // the target is gone.
        w.reset();
        EXPECT_EQ(ui::ShowTipManager::Instance().currentTarget(), nullptr);
        screen->move(460, 320); // a following tip must not read its target
        ui::ShowTipManager::Instance().removeCurrentTip();
        EXPECT_EQ(tip->parent(), nullptr);
    }
}

// A target whose tips are placed against a manual size, whatever its view rectangle says.
class ManualTarget : public Widget, public ui::IManualSize, public ui::IManualTipTargetSize {
public:
    // Differs from the manual size on purpose: if it were used, direction 3 would give 190, 500
    // instead of -50, 10.
    rt::Rectangle viewRectangle() const override { return {0, 0, 500, 500}; }
    double manualWidth() const override { return 20; }
    double manualHeight() const override { return 10; }
};

TEST_F(TipsTest, ManualTipSizeWinsOverTheViewRectangle) {
    ManualTarget target;
    target.setTipGapV(0);
    BoxTip tip;
    // Below a 20 x 10 target without a gap: (20 - 120) / 2 = -50 across and 10 down. The unknown
    // direction 99 gives 0, 0.
    EXPECT_EQ(ui::ShowTipManager::getTipPosByDirction(tip, target, 3), rt::Point(-50, 10));
    EXPECT_EQ(ui::ShowTipManager::getTipPosByDirction(tip, target, 99), rt::Point(0, 0));
}

TEST_F(TipsTest, AStyleThatCannotBeMadeAsksForTheTipModulesOnce) {
    ui::ShowTipManager::Instance().setup(layer);
    auto w = control(400, 300, "0", "no.such.TipClass");
    // Creating the tip throws an rt::Error, which showTip answers by starting the loader, and
    // nothing is added to the layer.
    screen->move(450, 315);
    EXPECT_TRUE(ui::ShowTipManager::Instance().loaderStarted());
    EXPECT_EQ(layer->numChildren(), 0);
}

} // namespace

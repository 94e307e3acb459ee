/*
 * Plays pointer, keyboard and clock input against buttons and framed windows built from a style
 * set. SetUp switches the event loop to a virtual clock, so delays and repeats happen only when a
 * test advances it. Buttons are placed at a fixed spot on the stage so that the tests can aim at
 * them by stage coordinates, and their state is read back as a frame number, a position or a count
 * of events. The window tests collect the response codes a frame sends, in order.
 */
#include "events/ComponentEvent.h"
#include "events/FrameEvent.h"
#include "runtime/display/input_events.h"
#include "runtime/loop/event_loop.h"
#include "ui/controls/BaseButton.h"
#include "ui/controls/Frame.h"
#include "ui/tests/framework_fixture.h"
#include "utils/DisplayUtils.h"

using fixture::FrameworkTest;

namespace {

// A round picture: opaque inside a circle, transparent in the corners.
class Dot : public rt::BitmapData {
    VORNA_OBJECT(Dot, rt::BitmapData)
public:
    // The two arguments are ignored and the picture is 40 by 40 in every case. The centre of 19.5
    // lies between the middle pixels, which makes the circle of radius 20 symmetrical.
    Dot(int, int) : rt::BitmapData(40, 40, true, 0) {
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x)
                if ((x - 19.5) * (x - 19.5) + (y - 19.5) * (y - 19.5) < 400) setPixel32(x, y, 0xFF3060A0);
    }
};
// Registering the class under this name is what lets backStyle="test.art.Dot" find it. The
// constructor is declared with two ints to match the one above.
VORNA_DEFINE_CLASS(Dot, "test.art.Dot") {
    cls.constructor<int, int>();
}

class ControlsTest : public FrameworkTest {
protected:
    void SetUp() override {
        FrameworkTest::SetUp();
        // Set before a button exists, so that button timers are started and measured on the same
        // clock.
        rt::EventLoop::instance().useVirtualClock(true);
        factory().setupText(R"(<style name="controls">
          <bitmaps><bitmapData resourceLink="test.art.Swatch" width="40" height="20"/></bitmaps>
          <components>
            <component stylename="btn.Plain" classname="com.brelwick.ui.controls.BaseButton" backStyle="test.art.Swatch"/>
            <component stylename="btn.Repeat" parentStyle="btn.Plain" pressEnable="true"/>
            <component stylename="btn.Round" classname="com.brelwick.ui.controls.BaseButton" backStyle="test.art.Dot"
                       transparentEnable="true"/>
            <component stylename="win.Frame" classname="com.brelwick.ui.controls.Frame" width="300" height="200"
                       escEnable="true" enterEnable="true" moveEnable="true" moveInnerRectString="0,0,0,30,1"
                       closestyle="btn.Plain" closeInnerRectString="40,4,4,20,14"/>
          </components></style>)");
    }
    void TearDown() override {
        // The event loop is one shared instance, so real time has to be put back or later tests
        // would wait on a clock that nobody advances.
        rt::EventLoop::instance().useVirtualClock(false);
        FrameworkTest::TearDown();
    }
    // With the 40 by 20 background the button covers 100 to 140 across and 100 to 120 down. That
    // is why the tests use 110, 105 as a point on it and 300, 300 as a point off it.
    std::shared_ptr<ui::BaseButton> button(const std::string& style = "btn.Plain") {
        auto b = make<ui::BaseButton>(style);
        b->move(100, 100);
        screen->stage().addChild(b);
        return b;
    }
};

// One input in stage coordinates, with the frame the button must show right after it.
struct Step {
    char action; // m = move, p = press, r = release
    double x, y;
    int frame;
};

// The frame numbers are 1 for normal, 2 for pointer over and 3 for pressed; a disabled button
// shows 4.
TEST_F(ControlsTest, PointerStateFramesFollowOverDownUpAndOut) {
    const std::vector<std::vector<Step>> sequences = {
        {{'m', 110, 105, 2}, {'m', 300, 300, 1}},
        {{'m', 110, 105, 2}, {'p', 110, 105, 3}, {'r', 110, 105, 2}},
        // Leaving while pressed keeps the pressed frame; releasing outside goes back to normal.
        {{'m', 110, 105, 2}, {'p', 110, 105, 3}, {'m', 300, 300, 3}, {'r', 300, 300, 1}},
        // Pressed outside, released over it: the button never took the press.
        {{'p', 300, 300, 1}, {'m', 110, 105, 1}, {'r', 110, 105, 1}},
    };
    for (size_t i = 0; i < sequences.size(); ++i) {
        auto b = button();
        for (const Step& s : sequences[i]) {
            if (s.action == 'm') screen->move(s.x, s.y);
            if (s.action == 'p') screen->press(s.x, s.y);
            if (s.action == 'r') screen->release(s.x, s.y);
            EXPECT_EQ(b->currentFrame(), s.frame) << "sequence " << i << " at " << s.action;
        }
        // The next button is placed on the same spot, so the pointer is moved away first to let
        // that one start in its normal state.
        screen->move(500, 500);
        b->removeFromParent(true);
    }
}

// Frame 3 is asked for from outside and the button stays at 1, because its frame follows the
// pointer and its enabled state.
TEST_F(ControlsTest, TheLayoutsFrameSwitchLeavesButtonsToTheirPointerStates) {
    auto b = button();
    utils::DisplayUtils::setFrame(*b, 3);
    EXPECT_EQ(b->currentFrame(), 1);
}

TEST_F(ControlsTest, PressPushesTheButtonAndDisablingPutsItBack) {
    auto b = button();
    EXPECT_EQ(b->width(), 40); // the background's own size
    screen->press(110, 105);
    // A press moves the button by one pixel each way and the release takes it back.
    EXPECT_EQ(rt::Point(b->x(), b->y()), rt::Point(101, 101));
    screen->release(110, 105);
    EXPECT_EQ(rt::Point(b->x(), b->y()), rt::Point(100, 100));
    screen->press(110, 105);
    // Disabling in mid-press undoes the push at once. The release that follows must not undo it a
    // second time, which would leave the button at 99, 99.
    b->setEnable(false);
    EXPECT_EQ(rt::Point(b->x(), b->y()), rt::Point(100, 100));
    EXPECT_EQ(b->currentFrame(), 4);
    screen->release(110, 105);
    EXPECT_EQ(rt::Point(b->x(), b->y()), rt::Point(100, 100));
    EXPECT_EQ(b->currentFrame(), 4);
    // A locked button without a lock image is untouched.
    b->setEnable(true);
    b->setLock(true);
    EXPECT_TRUE(b->enable());
}

// The first repeat comes with the press itself, the next after 600 ms and then one each 100 ms, so
// holding for 800 ms gives four. The 500 ms after the release add none, which shows that the timer
// was stopped.
TEST_F(ControlsTest, AHeldRepeatButtonFiresOnTheLoopsClock) {
    auto b = button("btn.Repeat");
    std::vector<double> at;
    b->addEventListener(ui::BaseButton::REPEAT, [&](rt::Event&) { at.push_back(rt::EventLoop::instance().now()); });
    const double start = rt::EventLoop::instance().now();
    screen->press(110, 105);
    rt::EventLoop::instance().advance(800);
    screen->release(110, 105);
    rt::EventLoop::instance().advance(500);
    ASSERT_EQ(at.size(), 4u);
    const double expected[] = {0, 600, 700, 800};
    for (size_t i = 0; i < 4; ++i)
        EXPECT_NEAR(at[i] - start, expected[i], 1) << i;
}

TEST_F(ControlsTest, ClicksTooSoonAndClicksOfADisabledButtonAreStopped) {
    auto b = button();
    b->delayClick = true;
    int clicks = 0, handled = 0;
    b->addEventListener(rt::MouseEvent::CLICK, [&](rt::Event&) { ++clicks; });
    b->setClickHandle(rt::Value::function("h", [&](rt::Args) {
        ++handled;
        return rt::Value();
    }));
    // The clicks fall at 0, 150 and 300 ms. Only the first gets through, and the others reach
    // neither the CLICK listener nor the click handle.
    for (int i = 0; i < 3; ++i) {
        screen->click(110, 105);
        rt::EventLoop::instance().advance(150);
    }
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(handled, 1);
    rt::EventLoop::instance().advance(300);
    b->supportTipsWhenGray = true;
    b->setEnable(false);
    // The mouse stays on for the tip's sake, so clicks still arrive at the disabled button and it
    // has to stop them itself.
    EXPECT_TRUE(b->mouseEnabled()); // so that its tip still shows
    screen->click(110, 105);
    EXPECT_EQ(clicks, 1);
    // This pause keeps the click delay from being the reason if the next click is held back.
    rt::EventLoop::instance().advance(300);
    b->setEnable(true);
    screen->click(110, 105);
    EXPECT_EQ(handled, 2);
}

// Stage point 102, 102 is pixel 2, 2 of the picture, where 17.5 squared twice is 612.5, beyond the
// circle's 400, so the button does not react. Point 120, 120 is pixel 20, 20, close to the centre.
TEST_F(ControlsTest, TheHitAreaIsThePicturesOpaquePixels) {
    auto b = button("btn.Round");
    ASSERT_TRUE(b->hitOutline());
    screen->move(102, 102); // a transparent corner of the box
    EXPECT_EQ(b->currentFrame(), 1);
    screen->move(120, 120);
    EXPECT_EQ(b->currentFrame(), 2);
}

class FrameTest : public ControlsTest {
protected:
    // Opens the window at 200, 100, where it covers 300 by 200 of the stage. The listener writes
    // into the fixture's list, so the list holds the codes in the order they were sent.
    std::shared_ptr<ui::Frame> open() {
        auto f = make<ui::Frame>("win.Frame");
        f->move(200, 100);
        screen->stage().addChild(f);
        f->addEventListener(events::FrameEvent::RESPONSE,
                            [this](rt::Event& e) { codes.push_back(static_cast<events::FrameEvent&>(e).responseCode); });
        return f;
    }
    std::vector<int> codes;
};

// Escape answers 1, Enter 2 and the close button 0. The frame takes the focus when it is added to
// the stage.
TEST_F(FrameTest, EscapeEnterAndTheCloseButtonAnswerWithCodes) {
    auto f = open();
    EXPECT_EQ(screen->stage().focus(), f);
    EXPECT_TRUE(ui::Frame::hasOpenFrame());
    screen->key(rt::keys::ESCAPE);
    screen->key(rt::keys::ENTER);
    // The close button sits 40 wide at the top right (lock 14).
    ASSERT_TRUE(f->closeButton());
    EXPECT_EQ(f->closeButton()->x(), 300 - 40 - 4);
    // The button starts at 256 inside the frame, so 260 is four pixels in from its left edge.
    screen->click(200 + 260, 100 + 10);
    EXPECT_EQ(codes, (std::vector<int>{1, 2, 0}));

    codes.clear();
    // While this switch is off, Escape brings no answer. It is static and shared by all windows,
    // so it is turned on again straight away.
    toplevel::StageReferance::keyBoardEnable = false;
    screen->key(rt::keys::ESCAPE);
    toplevel::StageReferance::keyBoardEnable = true;
    int sounds = 0;
    ui::Frame::submitSoundFunc = rt::Value::function("s", [&](rt::Args) {
        ++sounds;
        return rt::Value();
    });
    auto field = rt::TextField::create();
    field->setType("input");
    // In a focused multiline field Enter belongs to the text, so the frame sends no code. Once the
    // field is single-line, the same key submits the frame with code 2.
    field->setMultiline(true);
    f->addToContent(field);
    screen->stage().setFocus(field);
    screen->key(rt::keys::ENTER);
    EXPECT_TRUE(codes.empty());
    field->setMultiline(false);
    screen->key(rt::keys::ENTER);
    EXPECT_EQ(codes, (std::vector<int>{2}));
    // Two Enter presses give two sounds although only one of them gave a code, so the sound does
    // not depend on an answer being sent.
    EXPECT_EQ(sounds, 2);
    // The static function captured a local counter by reference and has to be cleared before this
    // test returns.
    ui::Frame::submitSoundFunc = rt::Value();

    // Disposed with the focus inside: no focus is left, and the open count ends at 0.
    f->dispose();
    EXPECT_EQ(screen->stage().focus(), nullptr);
    EXPECT_FALSE(ui::Frame::hasOpenFrame());
    // Closing once more with nothing open must leave the state at closed.
    ui::Frame::setHasOpenFrame(false);
    EXPECT_FALSE(ui::Frame::hasOpenFrame());
}

TEST_F(FrameTest, DraggingOffTheStageEndsTheDragOnce) {
    auto f = open();
    int moves = 0;
    f->addEventListener(events::ComponentEvent::FRAME_MOVE_COMPLETE, [&](rt::Event&) { ++moves; });
    // The pointer takes hold 50 across and 10 down from the frame's corner. The frame keeps that
    // distance, so the pointer at 300, 150 puts it at 250, 140.
    screen->press(250, 110); // the move area: the top 30 pixels
    screen->move(300, 150);
    EXPECT_EQ(rt::Point(f->x(), f->y()), rt::Point(250, 140));
    // Passing the edge of the stage ends the drag and sends the event without waiting for the
    // release. The release then finds no drag and must not send it again.
    screen->move(1100, 150);
    EXPECT_EQ(moves, 1);
    screen->release(1100, 150);
    EXPECT_EQ(moves, 1);
    f->dispose();
}

} // namespace

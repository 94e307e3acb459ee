/*
 * Checks tweens by moving a virtual clock and comparing property values and callback counts at
 * chosen times. The easing curves and the mapping from time to cycle are tested first as plain
 * functions, with no runtime. The other tests share a fixture with 40 ms frames and animate a
 * small registered object, whose properties the tweens look up by name, so each expected value
 * follows from the elapsed time and the curve.
 */
#include "runtime/core/class_builder.h"
#include "runtime/display/tween.h"
#include "runtime/loop/event_loop.h"
#include "runtime/tests/support/test_runtime.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

class Dot : public rt::Object {
    VORNA_OBJECT(Dot, rt::Object)
public:
    double x = 0;
    double alpha = 1;
    double rotation() const { return rotation_; }
    void setRotation(double r) { rotation_ = r; }

private:
    double rotation_ = 0;
};

struct TweenClock : ::testing::Test {
    // Must stay above the loop reference, whose initializer reads it.
    rt::test::TestRuntime runtime;
    rt::EventLoop& loop = runtime.loop();
    void SetUp() override {
        loop.setFrameRate(25); // a frame every 40 ms from the first tween on
    }
};

} // namespace

VORNA_DEFINE_CLASS(Dot, "test.tween.Dot") {
    // Tweens name their properties with these strings. Two are plain fields and one goes through a
    // getter and setter, so both kinds of property get animated.
    cls.variable("x", &Dot::x)
        .variable("alpha", &Dot::alpha)
        .accessor("rotation", &Dot::rotation, &Dot::setRotation);
}

TEST(TweenEase, CurvesAtChosenFractions) {
    struct Case {
        rt::Ease ease;
        double t;
        double value;
    };
    // The last two rows lie outside 0 to 1 and show the clamping: unclamped, QuadIn at -1 would
    // square to 1 instead of giving 0.
    const Case cases[] = {
        {rt::Ease::Linear, 0.25, 0.25},
        {rt::Ease::QuadIn, 0.5, 0.25},
        {rt::Ease::QuadOut, 0.5, 0.75},
        {rt::Ease::QuadInOut, 0.25, 0.125},
        {rt::Ease::QuadInOut, 0.75, 0.875},
        {rt::Ease::SineIn, 0.5, 1 - std::sqrt(0.5)},
        {rt::Ease::SineOut, 0.5, std::sqrt(0.5)},
        {rt::Ease::SineInOut, 0.5, 0.5},
        {rt::Ease::SineOut, 2, 1},
        {rt::Ease::QuadIn, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        EXPECT_NEAR(rt::applyEase(c.ease, c.t), c.value, 1e-12);
    }
    // Yoyo: the second cycle plays back, and the end of an odd count of repeats is the start.
    auto p = rt::tweenPhaseAt(1.25, 1, 1, true, rt::Ease::Linear);
    EXPECT_EQ(p.cycle, 1);
    EXPECT_NEAR(p.fraction, 0.75, 1e-12);
    EXPECT_FALSE(p.finished);
    // Two seconds cover both one-second cycles, and the second one ran backwards, so the final
    // fraction is 0.
    p = rt::tweenPhaseAt(2, 1, 1, true, rt::Ease::Linear);
    EXPECT_TRUE(p.finished);
    EXPECT_EQ(p.fraction, 0);
    // A repeat count of -1 never finishes, however late the time.
    p = rt::tweenPhaseAt(1e6, 1, -1, true, rt::Ease::Linear);
    EXPECT_FALSE(p.finished);
}

TEST_F(TweenClock, ValuesAtChosenTimesAndOneCompletion) {
    auto dot = std::make_shared<Dot>();
    int updates = 0, completions = 0;
    rt::TweenOptions o;
    o.ease = rt::Ease::Linear;
    o.onUpdate = [&] { ++updates; };
    o.onComplete = [&] { ++completions; };
    rt::Tween::to(dot, 1.0, {{"x", 100}, {"rotation", 90}}, o);
    EXPECT_EQ(dot->x, 0);
    // 480 ms is 12 frames and 0.48 of the second: 100 * 0.48 = 48 and 90 * 0.48 = 43.2.
    loop.advance(480);
    EXPECT_NEAR(dot->x, 48, 1e-9);
    EXPECT_NEAR(dot->rotation(), 43.2, 1e-9);
    EXPECT_EQ(updates, 12);
    loop.advance(520);
    EXPECT_EQ(dot->x, 100);
    EXPECT_EQ(completions, 1);
    // Another second adds neither updates nor a completion: the count stays at 1000 / 40 = 25.
    loop.advance(1000);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(updates, 25);
    EXPECT_EQ(rt::Tween::activeCount(), 0u);

    // The default ease is quadratic out; a delay holds the start.
    dot->alpha = 0;
    rt::TweenOptions d;
    d.delay = 0.2;
    rt::Tween::to(dot, 0.4, {{"alpha", 1}}, d);
    loop.advance(200);
    EXPECT_EQ(dot->alpha, 0);
    // 200 ms after the delay is half of the 0.4 s, and quadratic out gives 1 - 0.5 * 0.5 = 0.75.
    loop.advance(200);
    EXPECT_NEAR(dot->alpha, 0.75, 1e-9);
}

TEST_F(TweenClock, RepeatWithReverseForever) {
    auto dot = std::make_shared<Dot>();
    dot->alpha = 0;
    int repeats = 0;
    rt::TweenOptions o;
    o.ease = rt::Ease::SineOut;
    o.repeat = -1;
    o.yoyo = true;
    o.onRepeat = [&] { ++repeats; };
    auto t = rt::Tween::to(dot, 0.4, {{"alpha", 1}}, o);
    loop.advance(200);
    EXPECT_NEAR(dot->alpha, std::sqrt(0.5), 1e-9);
    loop.advance(400); // 0.6 s: half way back
    // The way back mirrors the eased value, not the time: 1 - sin(45°), where easing the reversed
    // time would give sin(45°) again.
    EXPECT_NEAR(dot->alpha, 1 - std::sqrt(0.5), 1e-9);
    loop.advance(3400); // 4.0 s: ten cycles, at the start again
    EXPECT_NEAR(dot->alpha, 0, 1e-9);
    EXPECT_EQ(repeats, 10);
    EXPECT_TRUE(t->active());
    // Killing without completion leaves the value where it stood.
    t->kill();
    loop.advance(200);
    EXPECT_NEAR(dot->alpha, 0, 1e-9);
}

TEST_F(TweenClock, OrderOverwriteCancelAndLostTargets) {
    auto a = std::make_shared<Dot>();
    auto b = std::make_shared<Dot>();
    std::vector<std::string> log;
    auto tagged = [&](const char* tag) {
        rt::TweenOptions o;
        // The tag is captured by value because the parameter is gone when the callback runs; the
        // log outlives the tweens' updates.
        o.onUpdate = [&log, tag] { log.push_back(tag); };
        return o;
    };
    // The tween for b is made first, so the log shows that updates follow the order of creation.
    rt::Tween::to(b, 1, {{"x", 10}}, tagged("b"));
    rt::Tween::to(a, 1, {{"x", 10}}, tagged("a"));
    loop.advance(40);
    EXPECT_EQ(log, (std::vector<std::string>{"b", "a"}));

    // A later tween of the same property takes it over; the first one ends silently.
    bool firstCompleted = false;
    rt::TweenOptions first;
    first.onComplete = [&] { firstCompleted = true; };
    auto t1 = rt::Tween::to(a, 1, {{"alpha", 0}}, first);
    rt::TweenOptions second;
    second.ease = rt::Ease::Linear;
    rt::Tween::to(a, 1, {{"alpha", 0.5}}, second);
    EXPECT_FALSE(t1->active());
    loop.advance(2000);
    EXPECT_FALSE(firstCompleted);
    EXPECT_EQ(a->alpha, 0.5);

    // Killing with completion jumps to the end and calls back once.
    int done = 0;
    rt::TweenOptions c;
    c.onComplete = [&] { ++done; };
    rt::Tween::to(a, 5, {{"x", -20}}, c);
    EXPECT_TRUE(rt::Tween::isTweening(a.get()));
    // The loop has not advanced since this five-second tween began, so the end value and the
    // callback come from the kill itself.
    rt::Tween::killTweensOf(a.get(), true);
    EXPECT_EQ(a->x, -20);
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(rt::Tween::isTweening(a.get()));

    // A target that goes away ends its tween without callbacks.
    int calls = 0;
    rt::TweenOptions lost;
    lost.onUpdate = [&] { ++calls; };
    lost.onComplete = [&] { ++calls; };
    rt::Tween::to(b, 0.5, {{"alpha", 0}}, lost);
    // This drops the test's only reference, so the object goes away only if the tween does not
    // keep it alive.
    b.reset();
    loop.advance(1000);
    EXPECT_EQ(calls, 0);

    bool called = false;
    rt::Tween::delayedCall(0.3, [&] { called = true; });
    // The 0.3 s fall between the frames at 280 ms and 320 ms, so the call comes with the later
    // one.
    loop.advance(280);
    EXPECT_FALSE(called);
    loop.advance(40);
    EXPECT_TRUE(called);
}

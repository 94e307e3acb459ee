// The loop's stored callbacks may own timers and other loop users: destroying one may
// cancel, set or remove work. And a zero-delay repeating timer must not hold time still.
#include "runtime/loop/event_loop.h"
#include "runtime/loop/timer.h"
#include "runtime/tests/support/test_runtime.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {
struct LoopReentry : ::testing::Test {
    rt::test::TestRuntime runtime;
    rt::EventLoop& loop = runtime.loop();
};

// Runs `onDestroy` when the last copy of the task holding it goes.
struct DestroyHook {
    std::function<void()> onDestroy;
    ~DestroyHook() { onDestroy(); }
};
} // namespace

TEST_F(LoopReentry, DroppedCallbacksMayUseTheLoopWhileTheyGo) {
    // A running timer owned only by the loop cancels its own entry from ~Timer.
    std::weak_ptr<rt::Timer> orphan;
    {
        auto t = rt::Timer::create(50);
        t->start();
        orphan = t;
    }
    // Callbacks whose captures, when destroyed, cancel themselves, cancel a neighbour,
    // set a new timer or remove a frame callback.
    rt::EventLoop::TimerId self = 0, neighbour = loop.callLater(70, [] {});
    uint64_t frame = loop.addFrameCallback([] {});
    auto cancelsItself = std::make_shared<DestroyHook>(DestroyHook{[&] { loop.cancel(self); }});
    self = loop.callLater(60, [cancelsItself] {});
    auto touchesOthers = std::make_shared<DestroyHook>(DestroyHook{[&] {
        loop.cancel(neighbour);
        loop.callLater(5, [] {});
        loop.removeFrameCallback(frame);
    }});
    loop.addFrameCallback([touchesOthers] {});
    cancelsItself.reset();
    touchesOthers.reset();

    EXPECT_TRUE(loop.cancel(self));
    bool ran = false;
    loop.callLater(80, [&] { ran = true; });
    loop.reset();
    EXPECT_TRUE(orphan.expired());
    loop.advance(1000);
    EXPECT_FALSE(ran);
}

TEST_F(LoopReentry, ZeroDelayRepeatingTimerLetsTimeFramesAndOtherTimersRun) {
    auto spin = rt::Timer::create(0);
    int ticks = 0;
    spin->addEventListener(rt::TimerEvent::TIMER, [&](rt::Event&) { ++ticks; });
    int frames = 0;
    loop.addFrameCallback([&] { ++frames; });
    bool other = false;
    loop.callLater(30, [&] { other = true; });
    spin->start();

    loop.advance(100);
    EXPECT_DOUBLE_EQ(loop.now(), 100);
    EXPECT_TRUE(other);
    EXPECT_GE(frames, 2); // 25 frames a second
    EXPECT_GT(ticks, 10);
    EXPECT_LE(ticks, 101); // once a pass, and a virtual pass takes a millisecond

    // runOnce on either clock runs one pass: the timer re-armed in it waits.
    for (bool virtualClock : {true, false}) {
        loop.useVirtualClock(virtualClock);
        int before = ticks;
        loop.runOnce(0);
        loop.runOnce(0);
        EXPECT_LE(ticks - before, 2) << (virtualClock ? "virtual" : "real");
    }
    spin->stop();
}

TEST_F(LoopReentry, TimersSetWhileTimersRunWaitForTheNextPass) {
    std::vector<std::string> order;
    loop.callLater(0, [&] {
        order.push_back("first");
        loop.callLater(0, [&] { order.push_back("set by first"); });
    });
    loop.runOnce(0);
    EXPECT_EQ(order, (std::vector<std::string>{"first"}));
    loop.advance(5);
    EXPECT_EQ(order, (std::vector<std::string>{"first", "set by first"}));
}

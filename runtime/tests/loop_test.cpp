/*
 * Drives the event loop, its timers and the uncaught-error scopes on a virtual clock, so long
 * delays pass without real waiting. The tests set up callbacks, move time with advance or runUntil
 * where needed, and compare what the callbacks recorded, often in a vector that also keeps their
 * order. The callbacks write to locals of the test body by reference, so the loop must not run
 * them once that body has returned.
 */
#include "runtime/events/error_scope.h"
#include "runtime/loop/event_loop.h"
#include "runtime/loop/timer.h"
#include "runtime/tests/support/test_runtime.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {
struct VirtualLoop : ::testing::Test {
    // Must stay declared before loop, which is bound to it: members are initialised in declaration
    // order.
    rt::test::TestRuntime runtime;
    rt::EventLoop& loop = runtime.loop();
};
} // namespace

TEST_F(VirtualLoop, EqualDeadlinesRunInStartOrderAndCancelWorks) {
    std::vector<int> order;
    loop.callLater(100, [&] { order.push_back(1); });
    auto cancelled = loop.callLater(100, [&] { order.push_back(99); });
    loop.callLater(50, [&] { order.push_back(0); });
    loop.callLater(100, [&] { order.push_back(2); });
    EXPECT_TRUE(loop.cancel(cancelled));
    // At 99 only the 50 ms callback is due. One more millisecond reaches 100 exactly, so a
    // deadline is due at its own time, and 1 precedes 2 because it was set first.
    loop.advance(99);
    EXPECT_EQ(order, (std::vector<int>{0}));
    loop.advance(1);
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
    EXPECT_DOUBLE_EQ(loop.now(), 100);
}

TEST_F(VirtualLoop, AnEndlessDelayNeverComesAndOthersStillDo) {
    std::vector<int> order;
    // Converting 1e300 or infinity to an integer is undefined in C++, and a deadline that wrapped
    // round would look overdue and put 99 in the list.
    for (double delay : {1e300, 1e16, 9.2e15, double(INFINITY)})
        loop.callLater(delay, [&] { order.push_back(99); });
    loop.callLater(10, [&] { order.push_back(1); });
    loop.advance(1000);
    EXPECT_EQ(order, (std::vector<int>{1}));
}

TEST_F(VirtualLoop, TimerRepeatsThenCompletes) {
    auto timer = rt::Timer::create(1000, 3);
    std::vector<std::string> log;
    timer->addEventListener("timer", [&](rt::Event&) {
        // The count is raised before listeners run, so the first tick reads 1, and now() gives
        // each tick's own time though one advance covers all three.
        log.push_back("tick " + std::to_string(timer->currentCount()) + " at " +
                      std::to_string(int(loop.now())));
    });
    timer->addEventListener("timerComplete", [&](rt::Event&) { log.push_back("complete"); });
    timer->start();
    loop.advance(10000);
    EXPECT_EQ(log,
              (std::vector<std::string>{"tick 1 at 1000", "tick 2 at 2000", "tick 3 at 3000", "complete"}));
    EXPECT_FALSE(timer->running());

    // Reset brings the count back; stop inside a listener ends it at once.
    timer->reset();
    // Zero sets no limit: 10000 ms has room for ten ticks, so the final count of 2 is the work of
    // stop(), which leaves the count as it is.
    timer->setRepeatCount(0);
    log.clear();
    timer->addEventListener("timer", [&](rt::Event&) {
        if (timer->currentCount() == 2) timer->stop();
    });
    timer->start();
    loop.advance(10000);
    EXPECT_EQ(timer->currentCount(), 2);
}

TEST_F(VirtualLoop, FramesTickAtTheFrameRateAndRunUntilJumps) {
    loop.setFrameRate(25);
    int frames = 0;
    auto id = loop.addFrameCallback([&] { ++frames; });
    // At 25 frames a second one comes every 40 ms, and 1000 / 40 = 25.
    loop.advance(1000);
    EXPECT_EQ(frames, 25);
    loop.removeFrameCallback(id);

    bool fired = false;
    loop.callLater(30000, [&] { fired = true; });
    // The limit of 1000 does not count virtual time: the callback lies 30000 ahead and is still
    // reached.
    EXPECT_TRUE(loop.runUntil([&] { return fired; }, 1000)); // 30 virtual seconds, no real wait
    EXPECT_GE(loop.now(), 31000);
}

TEST_F(VirtualLoop, UncaughtErrorFromTimerReachesEachListenerOnce) {
    auto module = rt::ErrorScope::create("module", rt::ErrorScope::root());
    std::vector<std::string> seen;
    int key = 0;
    auto rootId =
        rt::ErrorScope::root()->addListener([&](rt::UncaughtErrorEvent& e) { seen.push_back(e.text); }, &key);
    // The same listener on the module's scope too: still one call per error.
    auto modId = module->addListener([&](rt::UncaughtErrorEvent& e) { seen.push_back(e.text); }, &key);
    int other = 0;
    auto otherId = module->addListener([&](rt::UncaughtErrorEvent&) { ++other; });

    {
        // The scope is entered only while the timer is being set. The callback throws later, from
        // advance, and still reaches the module's listeners, so the scope has to be remembered
        // with the timer.
        rt::ErrorScope::Enter inModule(module);
        loop.callLater(10, [] { throw rt::TypeError("bad cast", 1034); });
    }
    bool after = false;
    loop.callLater(20, [&] { after = true; });
    loop.advance(100);
    EXPECT_TRUE(after); // the loop went on
    EXPECT_EQ(seen, (std::vector<std::string>{"TypeError: Error #1034: bad cast"}));
    EXPECT_EQ(other, 1);

    // An error from the root's own code does not reach the module's listeners.
    loop.callLater(10, [] { throw std::runtime_error("plain"); });
    loop.advance(100);
    EXPECT_EQ(seen.back(), "Error: plain");
    EXPECT_EQ(other, 1);

    // These listeners refer to locals of this test, and the root scope is not owned by it, so they
    // must go before the locals do.
    rt::ErrorScope::root()->removeListener(rootId);
    module->removeListener(modId);
    module->removeListener(otherId);
}

TEST_F(VirtualLoop, ErrorNotificationWithoutListenerBecomesUncaught) {
    std::vector<std::string> seen, handled;
    auto id = rt::ErrorScope::root()->addListener([&](rt::UncaughtErrorEvent& e) {
        seen.push_back(e.text);
        handled.push_back(e.uncaughtText());
    });
    auto d = std::make_shared<rt::EventDispatcher>();
    // Nobody listens for ioError here, so the dispatch itself reports to the root scope, before it
    // returns and without a turn of the loop.
    d->dispatchEvent(std::make_shared<rt::ErrorEvent>("ioError", false, false, "Error #2032: Stream Error."));
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], "Error: Error #2044: Unhandled ioError:. text=Error #2032: Stream Error.");
    // A handler reports the notification itself and who sent it.
    EXPECT_EQ(handled[0],
              "[ErrorEvent type=\"ioError\" text=\"Error #2032: Stream Error.\"] target=[object EventDispatcher]");

    // An empty listener is enough to count as handling: the second ioError adds nothing to seen.
    d->addEventListener("ioError", [](rt::Event&) {});
    d->dispatchEvent(std::make_shared<rt::ErrorEvent>("ioError"));
    EXPECT_EQ(seen.size(), 1u);

    // A listener that throws does not stop the next one.
    int next = 0;
    d->addEventListener("go", [](rt::Event&) { throw rt::Error("first fails"); });
    d->addEventListener("go", [&](rt::Event&) { ++next; });
    d->dispatchEvent(std::make_shared<rt::Event>("go"));
    EXPECT_EQ(next, 1);
    EXPECT_EQ(seen.back(), "Error: first fails");
    rt::ErrorScope::root()->removeListener(id);
}

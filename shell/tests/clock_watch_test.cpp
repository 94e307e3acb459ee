/*
 * Drives the clock watch with two clocks the test owns: the event loop's time and a monotonic
 * value handed in as a callable. Their ratio is the speed the watch has to judge, so minutes of
 * drift pass without real waiting.
 */
#include "shell/clock_watch.h"

#include "runtime/loop/event_loop.h"
#include "runtime/tests/support/test_runtime.h"

#include <gtest/gtest.h>

namespace {
struct Watch : ::testing::Test {
    rt::test::TestRuntime runtime;
    rt::EventLoop& loop = runtime.loop();
    double mono = 0;
    std::vector<std::string> logs, reports;
    std::unique_ptr<shell::ClockWatch> make() {
        return std::make_unique<shell::ClockWatch>([this](const std::string& l) { logs.push_back(l); },
                                                   [this](const std::string& r) { reports.push_back(r); },
                                                   [this] { return mono; });
    }
    // Runs `minutes` of loop time while real time moves `speed` times slower.
    void run(double minutes, double speed) {
        // Six steps a minute, 10 s of loop time each: at speed 2.0 the loop gains 10000 ms while
        // mono gains 5000.
        for (int i = 0; i < int(minutes * 6); ++i) {
            mono += 10000 / speed;
            loop.advance(10000);
        }
    }
};
} // namespace

TEST_F(Watch, NormalAndSlightlyFastClocksPass) {
    auto w = make();
    w->start();
    run(3, 1.0);
    // Four percent fast is still within the tolerance.
    run(3, 1.04);
    EXPECT_FALSE(w->tripped());
    EXPECT_TRUE(logs.empty());
}

TEST_F(Watch, FastClockOverAMinuteIsLoggedAndReportedOnce) {
    auto w = make();
    w->start();
    run(0.5, 2.0); // fast, but not yet for a minute
    EXPECT_FALSE(w->tripped());
    // Thirty more fast steps, yet the log and the report list hold one entry each.
    run(5, 2.0);
    EXPECT_TRUE(w->tripped());
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(logs.size(), 1u);
    EXPECT_NE(reports[0].find("2.00 times"), std::string::npos);
}

#include "runtime/platform/orderly_exit.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {

using namespace std::chrono_literals;

[[noreturn]] void hang() {
    for (;;)
        std::this_thread::sleep_for(1s);
}

// The child the death test forks: steps that finish, then one that never does.
[[noreturn]] void endWithAStuckStep(bool inExitHandler) {
    rt::OrderlyExit exit(3, 300ms);
    exit.step("writing the stores", [] { std::fprintf(stderr, "stores written\n"); });
    if (inExitHandler) {
        std::atexit([] { hang(); });
    } else {
        exit.step("stopping the stuck service", [] { hang(); });
    }
    exit.end();
}

} // namespace

// A step that overruns the bound is named on stderr, and the process still ends with its
// status: the steps before it ran, nothing after it is waited for.
TEST(OrderlyExitDeathTest, AStepThatOverrunsTheBoundIsNamedAndTheProcessStillEnds) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(endWithAStuckStep(false), testing::ExitedWithCode(3),
                "stores written\n.*\"stopping the stuck service\" did not finish within 300 ms");
    EXPECT_EXIT(endWithAStuckStep(true), testing::ExitedWithCode(3),
                "\"exit handlers and static destructors\" did not finish within 300 ms");
}

// Nothing stuck: the exit ends at once with its status, without a word from the watchdog.
TEST(OrderlyExitDeathTest, AnExitInTimeSaysNothing) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            rt::OrderlyExit exit(0, 5s);
            exit.step("nothing to do", [] {});
            std::fprintf(stderr, "done\n");
            exit.end();
        },
        testing::ExitedWithCode(0), "^done\n$");
}

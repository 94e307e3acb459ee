/*
 * Runs shutdown steps on the calling thread while a detached thread watches one deadline for the
 * whole sequence. The two share the name of the step under way and the exit status, both atomic.
 * Construct the object first, run the steps, then call end().
 */
#include "runtime/platform/orderly_exit.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <thread>

namespace rt {

namespace {
// Read by the watchdog thread, which outlives every static object: trivially destructible.
std::atomic<const char*> currentStep{"starting"};
std::atomic<int> exitStatus{0};

void watch(std::chrono::steady_clock::time_point deadline, long boundMs) {
    while (std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::fprintf(stderr, "vorna: exit: \"%s\" did not finish within %ld ms; ending without it\n",
                 currentStep.load(), boundMs);
    std::fflush(stderr);
    // _Exit skips the exit handlers and static destructors, which may be the very thing that is
    // stuck.
    std::_Exit(exitStatus.load());
}
} // namespace

OrderlyExit::OrderlyExit(int status, std::chrono::milliseconds bound) : status_(status) {
    exitStatus = status;
    std::thread(watch, std::chrono::steady_clock::now() + bound, long(bound.count())).detach();
}

void OrderlyExit::step(const char* name, const std::function<void()>& work) {
    // Only the pointer is kept, so the text must stay valid until another name replaces it.
    currentStep = name;
    try {
        work();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vorna: exit: %s failed: %s\n", name, e.what());
    } catch (...) {
        std::fprintf(stderr, "vorna: exit: %s failed\n", name);
    }
}

void OrderlyExit::end() {
    currentStep = "exit handlers and static destructors";
    std::fflush(nullptr);
    std::exit(status_);
}

} // namespace rt

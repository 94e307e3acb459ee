/*
 * Runs delayed tasks on the event loop. Each remembers the generation it was scheduled in and does
 * nothing once dropScheduled has raised it.
 */
#include "devicecache/scheduling.h"

#include "runtime/loop/event_loop.h"

#include <cstdint>

namespace devicecache {

namespace {
std::uint64_t generation = 0;
}

void later(double delayMs, std::function<void()> task) {
    rt::EventLoop::instance().callLater(delayMs, [g = generation, task = std::move(task)] {
        if (g == generation) task();
    });
}

void dropScheduled() {
    ++generation;
}

} // namespace devicecache

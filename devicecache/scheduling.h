#pragma once
// Timers of the cache. Every call is tied to the cache's current life, so a reset in a
// test leaves no callback behind that could touch the new state.
#include <functional>

namespace devicecache {

void later(double delayMs, std::function<void()> task);
// Ends the current life: calls scheduled before are dropped.
void dropScheduled();

} // namespace devicecache

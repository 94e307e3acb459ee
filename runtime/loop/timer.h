#pragma once
// A repeating timer object: "timer" on each tick, "timerComplete" after the last.
// A running timer keeps itself alive, as the classic runtime does.
#include "runtime/events/event_dispatcher.h"
#include "runtime/loop/event_loop.h"

namespace rt {

class Timer : public EventDispatcher {
    VORNA_OBJECT(Timer, EventDispatcher)
public:
    // `repeatCount` 0 repeats forever. The delay has no default: a 0 ms timer ticks once
    // a loop pass, which is rarely what is meant.
    explicit Timer(double delayMs, int repeatCount = 0);
    ~Timer() override;
    static std::shared_ptr<Timer> create(double delayMs, int repeatCount = 0) {
        return std::make_shared<Timer>(delayMs, repeatCount);
    }

    double delay() const { return delay_; }
    void setDelay(double ms);
    int repeatCount() const { return repeatCount_; }
    void setRepeatCount(int n) { repeatCount_ = n; }
    int currentCount() const { return currentCount_; }
    bool running() const { return pending_ != 0; }

    void start();
    void stop();
    // Stops and sets the count back to 0.
    void reset();

private:
    void schedule(double delayMs);
    void tick();

    double delay_;
    int repeatCount_;
    int currentCount_ = 0;
    EventLoop::TimerId pending_ = 0;
};

} // namespace rt

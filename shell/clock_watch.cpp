/*
 * Compares how far the loop clock and a monotonic clock advance over a sliding window, and reports
 * once when the loop clock is too fast. start takes a first sample and sets a timer that calls
 * sample, which trims the deque, forms the ratio and trips.
 */
#include "shell/clock_watch.h"

#include "runtime/loop/event_loop.h"
#include "runtime/loop/timer.h"

#include <cstdio>

namespace shell {

ClockWatch::ClockWatch(std::function<void(const std::string&)> log,
                       std::function<void(const std::string&)> report, Clock monotonic)
    : log_(std::move(log)), report_(std::move(report)), monotonic_(std::move(monotonic)) {
    if (!monotonic_) {
        auto origin = std::chrono::steady_clock::now();
        monotonic_ = [origin] {
            return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - origin)
                .count();
        };
    }
}

ClockWatch::~ClockWatch() {
    // The timer's listener holds a raw this, so the timer must not fire after this object is gone.
    if (timer_) timer_->stop();
}

void ClockWatch::start() {
    timer_ = rt::Timer::create(SAMPLE_MS);
    timer_->addEventListener(rt::TimerEvent::TIMER, [this](rt::Event&) { sample(); });
    sample();
    timer_->start();
}

void ClockWatch::sample() {
    Sample now{monotonic_(), rt::EventLoop::instance().now()};
    samples_.push_back(now);
    // Keep the newest sample that is at least a window old, and everything after it.
    while (samples_.size() > 2 && now.mono - samples_[1].mono >= WINDOW_MS)
        samples_.pop_front();
    if (tripped_ || samples_.size() < 2) return;
    const Sample& old = samples_.front();
    double realSpan = now.mono - old.mono;
    if (realSpan < WINDOW_MS) return;
    // 66,000 ms of loop time in 60,000 ms of real time give 1.1 and trip; 63,000 give exactly the
    // limit and do not.
    double ratio = (now.loop - old.loop) / realSpan;
    if (ratio <= LIMIT) return;
    tripped_ = true;
    char buf[96];
    std::snprintf(buf, sizeof buf, "clock watch: game clock runs %.2f times real time over %.0f s", ratio,
                  realSpan / 1000);
    log_(buf);
    if (timer_) timer_->stop();
    report_(buf);
}

} // namespace shell

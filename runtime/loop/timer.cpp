/*
 * Builds a repeating timer from one-shot loop calls: each tick() books the next one, and pending_
 * holds the id of the single outstanding call, with 0 meaning stopped.
 */
#include "runtime/loop/timer.h"

namespace rt {

Timer::Timer(double delayMs, int repeatCount) : delay_(delayMs), repeatCount_(repeatCount) {
    // NaN is the one value unequal to itself, so the second test refuses it; `delayMs < 0` alone
    // would let it through.
    if (delayMs < 0 || !(delayMs == delayMs))
        throw RangeError("Error #2066: The Timer delay specified is out of range.", 2066);
}

Timer::~Timer() {
    if (pending_) EventLoop::instance().cancel(pending_);
}

void Timer::setDelay(double ms) {
    if (ms < 0 || !(ms == ms))
        throw RangeError("Error #2066: The Timer delay specified is out of range.", 2066);
    delay_ = ms;
    // The wait starts over with the full new delay. Inside a "timer" listener this replaces the
    // tick that was just booked.
    if (running()) {
        EventLoop::instance().cancel(pending_);
        schedule(delay_);
    }
}

void Timer::start() {
    if (running()) return;
    if (repeatCount_ > 0 && currentCount_ >= repeatCount_) return;
    schedule(delay_);
}

void Timer::stop() {
    if (!pending_) return;
    EventLoop::instance().cancel(pending_);
    pending_ = 0;
}

void Timer::reset() {
    stop();
    currentCount_ = 0;
}

void Timer::schedule(double delayMs) {
    // The closure owns the timer until it runs or is dropped, so start() needs an object held by a
    // shared_ptr.
    auto self = std::static_pointer_cast<Timer>(shared_from_this());
    pending_ = EventLoop::instance().callLater(delayMs, [self] { self->tick(); });
}

void Timer::tick() {
    pending_ = 0;
    ++currentCount_;
    // With repeatCount 3, counts 1 and 2 book another tick; count 3 does not, so running() is
    // already false when its listeners run.
    bool last = repeatCount_ > 0 && currentCount_ >= repeatCount_;
    // Rescheduled before the listeners run, so stop() inside a listener wins.
    if (!last) schedule(delay_);
    dispatchEvent(std::make_shared<TimerEvent>(TimerEvent::TIMER));
    if (last) dispatchEvent(std::make_shared<TimerEvent>(TimerEvent::TIMER_COMPLETE));
}

VORNA_DEFINE_CLASS(Timer, "vorna.utils.Timer") {
    cls.constructor<double, int>(1)
        .accessor("delay", &Timer::delay, &Timer::setDelay)
        .accessor("repeatCount", &Timer::repeatCount, &Timer::setRepeatCount)
        .accessor("currentCount", &Timer::currentCount)
        .accessor("running", &Timer::running)
        .method("start", &Timer::start)
        .method("stop", &Timer::stop)
        .method("reset", &Timer::reset);
}

} // namespace rt

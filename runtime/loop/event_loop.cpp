#include "runtime/loop/event_loop.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cxxabi.h>
#include <typeinfo>
#include <limits>

namespace rt {

namespace {
constexpr int64_t kNever = std::numeric_limits<int64_t>::max();
// A pass over the timers takes real time; on the virtual clock a timer set during a
// pass at the current instant waits this long, so zero-delay repeats let time move.
constexpr int64_t kVirtualPassUs = 1000;
// Delays can come from outside (scripts, site answers): a longer one never comes, and
// the deadline stays far from the end of the clock's range.
constexpr double kLongestDelayUs = 1e18;
// Ids of timers and frame callbacks are unique over every loop of the process: an id kept
// past its loop's end cancels nothing on the next one.
uint64_t lastId = 0;
} // namespace

EventLoop::~EventLoop() {
    if (close()) return;
    // Their owners outlived the runtime; the loop forgets them rather than wait forever.
    std::fprintf(stderr, "vorna: the event loop is destroyed with I/O sources still registered: %s\n",
                 ioSourceNames().c_str());
}

std::string EventLoop::ioSourceNames() const {
    std::string out;
    for (IoSource* s : sources_) {
        int status = 0;
        const char* mangled = typeid(*s).name();
        char* name = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
        if (!out.empty()) out += ", ";
        out += status == 0 && name ? name : mangled;
        std::free(name);
    }
    return out;
}

bool EventLoop::close() {
    dropEverything();
    return sources_.empty();
}

EventLoop::EventLoop() : start_(std::chrono::steady_clock::now()) {
    static uint64_t loops = 0;
    serial_ = ++loops;
    epochAtStartMs_ = double(std::chrono::duration_cast<std::chrono::microseconds>(
                                 std::chrono::system_clock::now().time_since_epoch())
                                 .count()) /
                      1000.0;
}

void EventLoop::useVirtualClock(bool on) {
    if (on == virtual_) return;
    // The current time carries over, so pending deadlines stay valid: leaving virtual time at
    // 5000000 puts the start 5 s in the past, and nowUs goes on from there.
    int64_t t = nowUs();
    virtual_ = on;
    if (on) {
        virtualUs_ = t;
    } else {
        start_ = std::chrono::steady_clock::now() - std::chrono::microseconds(t);
    }
}

int64_t EventLoop::nowUs() const {
    if (virtual_) return virtualUs_;
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start_)
        .count();
}

double EventLoop::now() const {
    return double(nowUs()) / 1000.0;
}

double EventLoop::epochMs() const {
    // The wall clock was read at construction, so later system clock changes do not show, and
    // virtual time moves this value too.
    return epochAtStartMs_ + now();
}

EventLoop::TimerId EventLoop::callLater(double delayMs, Task task) {
    if (!(delayMs > 0)) delayMs = 0;
    int64_t deadline = nowUs() + int64_t(std::llround(std::min(delayMs * 1000.0, kLongestDelayUs)));
    TimerId id = sequence_ = ++lastId;
    Key key{deadline, id};
    timers_.emplace(key, Timer{std::move(task), ErrorScope::current(), inTimerPass_ ? nowUs() : -1});
    timerKeys_.emplace(id, key);
    return id;
}

bool EventLoop::cancel(TimerId id) {
    auto it = timerKeys_.find(id);
    if (it == timerKeys_.end()) return false;
    // Out of both maps before the task is destroyed: its captures may cancel or set timers.
    auto doomed = timers_.extract(it->second);
    timerKeys_.erase(it);
    return true;
}

void EventLoop::post(Task task) {
    posted_.emplace_back(std::move(task), ErrorScope::current());
}

void EventLoop::setFrameRate(double fps) {
    if (fps > 0 && fps <= 1000) frameRate_ = fps;
}

uint64_t EventLoop::addFrameCallback(Task task) {
    uint64_t id = frameCallbackId_ = ++lastId;
    if (frameCallbacks_.empty()) nextFrameUs_ = nowUs() + int64_t(1e6 / frameRate_);
    frameCallbacks_.emplace_back(id, std::move(task));
    return id;
}

void EventLoop::removeFrameCallback(uint64_t id) {
    auto it = std::find_if(frameCallbacks_.begin(), frameCallbacks_.end(), [id](auto& p) { return p.first == id; });
    if (it == frameCallbacks_.end()) return;
    // Kept until return, so its captures are destroyed after the erase and may call back into the
    // loop.
    Task doomed = std::move(it->second);
    frameCallbacks_.erase(it);
}

void EventLoop::addIoSource(IoSource* source) {
    if (std::find(sources_.begin(), sources_.end(), source) == sources_.end()) sources_.push_back(source);
}

void EventLoop::removeIoSource(IoSource* source) {
    std::erase(sources_, source);
}

bool EventLoop::runPosted() {
    if (posted_.empty()) return false;
    // Tasks posted by this batch wait for the next call, so one that reposts itself cannot hold
    // the loop here.
    auto batch = std::move(posted_);
    posted_.clear();
    for (auto& [task, scope] : batch)
        runGuarded(scope, task);
    return true;
}

bool EventLoop::mayRunNow(const Key& key, const Timer& timer, uint64_t lastOfPass) const {
    if (key.second > lastOfPass) return false; // set during this pass
    // In virtual time, a timer set during a pass also waits out later passes at the same instant.
    return !(virtual_ && timer.armedInPassUs == virtualUs_);
}

bool EventLoop::runDueTimers(int64_t upToUs) {
    bool ran = false;
    const uint64_t lastOfPass = sequence_;
    inTimerPass_ = true;
    // One at a time: a timer may cancel or add others. New timers sort after the one
    // that ran (their deadline is not earlier), so the walk goes on from there.
    auto it = timers_.begin();
    while (it != timers_.end() && it->first.first <= upToUs) {
        if (!mayRunNow(it->first, it->second, lastOfPass)) {
            ++it;
            continue;
        }
        const Key key = it->first;
        if (virtual_ && key.first > virtualUs_) virtualUs_ = key.first;
        Timer t = std::move(it->second);
        // Both entries go before the task runs; a timer that cancels its own id gets false.
        timerKeys_.erase(key.second);
        timers_.erase(it);
        runGuarded(t.scope, t.task);
        ran = true;
        runPosted();
        // Searched afresh, since the task may have erased any neighbouring entry.
        it = timers_.upper_bound(key);
    }
    inTimerPass_ = false;
    return ran;
}

bool EventLoop::runFrameIfDue(int64_t upToUs) {
    if (frameCallbacks_.empty() || nextFrameUs_ > upToUs) return false;
    if (virtual_ && nextFrameUs_ > virtualUs_) virtualUs_ = nextFrameUs_;
    // At 60 fps this is 16666. It is added to the planned time, not to now, so a slightly late
    // frame does not delay the following ones.
    int64_t period = int64_t(1e6 / frameRate_);
    nextFrameUs_ += period;
    // A loop that fell far behind skips frames instead of running them back to back.
    if (nextFrameUs_ < nowUs()) nextFrameUs_ = nowUs() + period;
    ++frames_;
    // Callbacks may add or remove others while this runs; one added now first runs in the next
    // frame.
    auto callbacks = frameCallbacks_;
    for (auto& entry : callbacks) {
        const uint64_t id = entry.first;
        // A callback removed by an earlier one this frame does not run.
        bool still = std::any_of(frameCallbacks_.begin(), frameCallbacks_.end(), [id](auto& p) { return p.first == id; });
        if (still) runGuarded(nullptr, entry.second);
    }
    return true;
}

int64_t EventLoop::nextDeadlineUs() const {
    int64_t next = kNever;
    if (!timers_.empty()) {
        const auto& [key, timer] = *timers_.begin();
        next = key.first;
        // A zero-delay timer set in a pass at 5000 gives 6000 here. With 5000 the clock would
        // stand still and the timer would stay barred.
        if (virtual_ && timer.armedInPassUs == virtualUs_) next = std::max(next, virtualUs_ + kVirtualPassUs);
    }
    if (!frameCallbacks_.empty()) next = std::min(next, nextFrameUs_);
    return next;
}

bool EventLoop::anySourceBusy() const {
    return std::any_of(sources_.begin(), sources_.end(), [](IoSource* s) { return s->busy(); });
}

void EventLoop::waitIo(int timeoutMs) {
    if (sources_.empty()) {
        if (timeoutMs > 0) ::poll(nullptr, 0, timeoutMs);
        return;
    }
    std::vector<pollfd> fds;
    // Remembers how many entries each source added to the shared array: with counts 2 and 1, the
    // second source's slice starts at index 2.
    std::vector<size_t> counts;
    auto sources = sources_;
    for (IoSource* s : sources) {
        size_t before = fds.size();
        s->collect(fds, timeoutMs);
        counts.push_back(fds.size() - before);
    }
    int r = ::poll(fds.data(), fds.size(), std::max(timeoutMs, 0));
    if (r < 0 && errno != EINTR) return;
    size_t at = 0;
    for (size_t i = 0; i < sources.size(); ++i) {
        std::span<const pollfd> mine(fds.data() + at, counts[i]);
        at += counts[i];
        // An earlier dispatch may have removed this source, and the object may no longer exist.
        if (std::find(sources_.begin(), sources_.end(), sources[i]) == sources_.end()) continue;
        runGuarded(nullptr, [&] { sources[i]->dispatch(mine); });
    }
}

void EventLoop::runOnce(int maxWaitMs) {
    bool did = runPosted();
    int64_t t = nowUs();
    did |= runDueTimers(t);
    did |= runFrameIfDue(nowUs());
    // Work that ran may have led to more, so I/O is polled without blocking.
    if (did || !posted_.empty()) {
        waitIo(0);
        return;
    }
    int64_t next = nextDeadlineUs();
    if (virtual_) {
        if (anySourceBusy() || next == kNever) {
            // Busy sources hold virtual time still, or timeouts would fire before replies that
            // need real time.
            waitIo(anySourceBusy() ? std::min(maxWaitMs, 5) : 0);
        } else {
            // Nothing in flight: jump to the next deadline.
            virtualUs_ = std::max(virtualUs_, next);
            waitIo(0);
        }
        return;
    }
    int wait = maxWaitMs;
    // Rounded up: 1500 us left gives 2 ms, where 1 ms would wake too early.
    if (next != kNever) wait = int(std::clamp<int64_t>((next - t + 999) / 1000, 0, maxWaitMs));
    waitIo(wait);
}

void EventLoop::run() {
    quit_ = false;
    while (!quit_)
        runOnce(1000);
}

bool EventLoop::runUntil(const std::function<bool()>& done, double wallMs) {
    // Real time even on the virtual clock, so a condition that stays false still ends the wait.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::microseconds(int64_t(wallMs * 1000));
    while (true) {
        if (done()) return true;
        if (std::chrono::steady_clock::now() > deadline) return false;
        runOnce(10);
    }
}

void EventLoop::advance(double ms) {
    if (!virtual_) {
        runUntil([] { return false; }, ms);
        return;
    }
    // Time stops at each deadline on the way: advancing 10 ms from 0 with timers at 3 and 7 ms
    // runs them at those times, then ends at 10.
    int64_t target = virtualUs_ + int64_t(std::llround(ms * 1000.0));
    while (true) {
        runPosted();
        waitIo(0);
        int64_t next = nextDeadlineUs();
        if (next > target) break;
        virtualUs_ = std::max(virtualUs_, next);
        runDueTimers(virtualUs_);
        runFrameIfDue(virtualUs_);
    }
    virtualUs_ = target;
    runPosted();
}

// Everything stored leaves the loop before it is destroyed: a task's captures may
// own a Timer whose destructor cancels, or something that sets new work. Whatever
// they set meanwhile is dropped in the next round.
void EventLoop::dropEverything() {
    // The limit ends the cycle when destroyed captures keep setting new work.
    for (int round = 0; round < 8; ++round) {
        if (timers_.empty() && posted_.empty() && frameCallbacks_.empty()) return;
        auto timers = std::move(timers_);
        auto posted = std::move(posted_);
        auto frames = std::move(frameCallbacks_);
        timers_.clear();
        timerKeys_.clear();
        posted_.clear();
        frameCallbacks_.clear();
    }
}

void EventLoop::reset() {
    dropEverything();
    // sequence_ is left alone, so an id from before the reset cannot match a new timer. I/O
    // sources, frame rate and clock mode stay too.
    frames_ = 0;
    virtualUs_ = 0;
    quit_ = false;
    start_ = std::chrono::steady_clock::now();
}

} // namespace rt

#pragma once
// The one event thread: posted completions, timers, frame ticks and I/O sources,
// on a real clock or on a virtual one that tests advance at will.
#include "runtime/events/error_scope.h"

#include <poll.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace rt {

// Something the loop waits on: sockets of the HTTP client, the desktop toolkit's sources.
class IoSource {
public:
    virtual ~IoSource() = default;
    // Adds the descriptors to wait on and lowers `timeoutMs` (real time) if needed.
    virtual void collect(std::vector<pollfd>& fds, int& timeoutMs) = 0;
    // Called after the wait with the descriptors it added (revents filled).
    virtual void dispatch(std::span<const pollfd> fds) = 0;
    // True while work is in flight: a virtual clock does not jump while a source is busy.
    virtual bool busy() const = 0;
};

class EventLoop {
public:
    using TimerId = uint64_t;
    using Task = std::function<void()>;

    static EventLoop& instance();

    // Switches to the virtual clock (tests) or back to the real one. Time starts at 0.
    void useVirtualClock(bool on);
    bool virtualClock() const { return virtual_; }

    // Milliseconds since the loop started.
    double now() const;
    int64_t nowMs() const { return int64_t(now()); }
    // Milliseconds since the epoch; moves with the virtual clock when it is on.
    double epochMs() const;

    // A one-shot call after `delayMs`; equal deadlines run in the order they were set.
    // A timer set while timers run waits for a later pass, however short its delay.
    TimerId callLater(double delayMs, Task task);
    bool cancel(TimerId id);
    // Runs as soon as the loop is free, before any timer (I/O completions).
    void post(Task task);

    // Frame ticks: every callback runs once per frame at the frame rate.
    void setFrameRate(double fps);
    double frameRate() const { return frameRate_; }
    uint64_t addFrameCallback(Task task);
    void removeFrameCallback(uint64_t id);
    uint64_t frameCount() const { return frames_; }

    void addIoSource(IoSource* source);
    void removeIoSource(IoSource* source);

    // Runs due work once; waits at most `maxWaitMs` of real time when nothing is due
    // (the virtual clock instead jumps to the next deadline when no source is busy).
    void runOnce(int maxWaitMs = 50);
    // Runs until quit().
    void run();
    void quit() { quit_ = true; }
    bool quitting() const { return quit_; }
    // Runs until `done` holds; gives up after `wallMs` of real time. Returns whether it held.
    bool runUntil(const std::function<bool()>& done, double wallMs = 10000);
    // Virtual clock: moves time forward, running everything due on the way.
    void advance(double ms);

    // For tests: drops every timer, task and frame callback and resets the clock.
    void reset();

    // Drops every timer, task and frame callback, like reset(), and then refuses to go on
    // when I/O sources are still registered: false, and they stay (their owners must
    // remove them first). The destructor closes the loop and says so when it cannot.
    bool close();
    size_t ioSourceCount() const { return sources_.size(); }
    // Tells loops apart over the process's life (a new loop may reuse a dead one's address).
    uint64_t serial() const { return serial_; }
    // The kinds of the sources still registered ("rt::Socket::Connection, ..."), for the
    // line that says why the loop cannot close.
    std::string ioSourceNames() const;

    EventLoop();
    ~EventLoop();
    EventLoop(const EventLoop&) = delete;
    EventLoop& operator=(const EventLoop&) = delete;

private:
    struct Timer {
        Task task;
        std::shared_ptr<ErrorScope> scope;
        // The instant of the timer pass it was set in, or -1 when set outside one.
        int64_t armedInPassUs = -1;
    };
    using Key = std::pair<int64_t, uint64_t>; // deadline in microseconds, sequence

    int64_t nowUs() const;
    bool runPosted();
    bool runDueTimers(int64_t upToUs);
    bool runFrameIfDue(int64_t upToUs);
    int64_t nextDeadlineUs() const;
    bool mayRunNow(const Key& key, const Timer& timer, uint64_t lastOfPass) const;
    void dropEverything();
    void waitIo(int timeoutMs);
    bool anySourceBusy() const;

    uint64_t serial_;
    bool virtual_ = false;
    int64_t virtualUs_ = 0;
    std::chrono::steady_clock::time_point start_;
    double epochAtStartMs_ = 0;

    uint64_t sequence_ = 0;
    bool inTimerPass_ = false;
    std::map<Key, Timer> timers_;
    std::map<TimerId, Key> timerKeys_;
    std::vector<std::pair<Task, std::shared_ptr<ErrorScope>>> posted_;

    double frameRate_ = 25;
    int64_t nextFrameUs_ = 0;
    uint64_t frames_ = 0;
    uint64_t frameCallbackId_ = 0;
    std::vector<std::pair<uint64_t, Task>> frameCallbacks_;

    std::vector<IoSource*> sources_;
    bool quit_ = false;
};

} // namespace rt

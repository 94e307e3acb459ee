#pragma once
// SIGTERM and SIGINT end a run through the event loop: the signal handler only writes
// the signal's number to a pipe; the loop, woken by the pipe, calls the callback on the
// event thread. A second signal of the same kind ends the process at once.
#include "runtime/loop/event_loop.h"
#include "runtime/platform/runtime.h"

#include <functional>

namespace rt {

class ExitSignals : public IoSource, public RuntimeService {
public:
    ExitSignals() = default;
    ~ExitSignals() override;

    // Installs the handlers and adds the pipe to the loop; later calls replace the callback.
    static void install(std::function<void(int signal)> onSignal);

    void collect(std::vector<pollfd>& fds, int& timeoutMs) override;
    void dispatch(std::span<const pollfd> fds) override;
    bool busy() const override { return false; }

private:
    std::function<void(int)> onSignal_;
    EventLoop* loop_ = nullptr;
};

} // namespace rt

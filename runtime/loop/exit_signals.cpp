#include "runtime/loop/exit_signals.h"

#include "runtime/platform/runtime.h"

#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>

namespace rt {

namespace {
int pipeFds[2] = {-1, -1};

void onSignal(int signal) {
    const unsigned char number = static_cast<unsigned char>(signal);
    // Nothing to do when the pipe is full: a signal is already waiting.
    [[maybe_unused]] ssize_t n = ::write(pipeFds[1], &number, 1);
}

} // namespace

ExitSignals::~ExitSignals() {
    if (loop_) loop_->removeIoSource(this);
}

void ExitSignals::install(std::function<void(int)> callback) {
    // The runtime's: on its loop until its backends go. The pipe and the handlers stay
    // for the process (a handler may run at any moment).
    ExitSignals& source = Runtime::current().service<ExitSignals>();
    source.onSignal_ = std::move(callback);
    if (pipeFds[0] < 0) {
        if (::pipe2(pipeFds, O_NONBLOCK | O_CLOEXEC) != 0) {
            std::perror("vorna: no pipe for exit signals");
            return;
        }
        struct sigaction action = {};
        action.sa_handler = onSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESETHAND | SA_RESTART;
        for (int sig : {SIGTERM, SIGINT})
            ::sigaction(sig, &action, nullptr);
    }
    if (!source.loop_) {
        source.loop_ = &EventLoop::instance();
        source.loop_->addIoSource(&source);
    }
}

void ExitSignals::collect(std::vector<pollfd>& fds, int&) {
    if (pipeFds[0] >= 0) fds.push_back(pollfd{pipeFds[0], POLLIN, 0});
}

void ExitSignals::dispatch(std::span<const pollfd> fds) {
    if (fds.empty() || !(fds[0].revents & POLLIN)) return;
    unsigned char numbers[16];
    ssize_t n;
    // Draining until the pipe is empty keeps the next wait from waking for old bytes; SIGTERM and
    // SIGINT arriving together give two callbacks here.
    while ((n = ::read(pipeFds[0], numbers, sizeof numbers)) > 0)
        for (ssize_t i = 0; i < n; ++i)
            if (onSignal_) onSignal_(numbers[i]);
}

} // namespace rt

#include "runtime/platform/orderly_exit.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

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

void OrderlyExit::restart(const std::vector<std::string>& args) {
    currentStep = "starting over";
    std::fflush(nullptr);
    // Sockets, the window's connection and file locks of this run stay with it. Marked
    // rather than closed: threads of this run may still hold them until the exec.
    if (DIR* dir = ::opendir("/proc/self/fd")) {
        while (dirent* e = ::readdir(dir)) {
            int fd = std::atoi(e->d_name);
            if (fd > 2) ::fcntl(fd, F_SETFD, ::fcntl(fd, F_GETFD) | FD_CLOEXEC);
        }
        ::closedir(dir);
    }
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv("/proc/self/exe", argv.data());
    std::fprintf(stderr, "vorna: exit: cannot start over: %s\n", std::strerror(errno));
    end();
}

} // namespace rt

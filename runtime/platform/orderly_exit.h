#pragma once
// Ends the process in order: named steps run in turn (flush the stores, stop the
// services), then the exit handlers and static destructors run. The whole way out is
// bounded: when a step outlasts the bound (a service thread that does not stop), a
// watchdog says which step it was and ends the process without waiting further.
#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace rt {

class OrderlyExit {
public:
    explicit OrderlyExit(int status, std::chrono::milliseconds bound = std::chrono::seconds(5));
    OrderlyExit(const OrderlyExit&) = delete;
    OrderlyExit& operator=(const OrderlyExit&) = delete;

    // Runs one step; what it throws is written to stderr and the next step follows.
    void step(const char* name, const std::function<void()>& work);
    // Runs the exit handlers and static destructors, and ends with the status.
    [[noreturn]] void end();
    // After the steps, replaces the process with a fresh start of this program with these
    // arguments (argv[0] first). Nothing of this run reaches the new one: every descriptor
    // is closed. When that start fails, it is said on stderr and end() follows.
    [[noreturn]] void restart(const std::vector<std::string>& args);

private:
    int status_;
};

} // namespace rt

#pragma once
// Watches the event loop's clock against the system's monotonic clock: a loop clock
// that runs more than 5 % fast over a minute means someone speeds the game up.
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <string>

namespace rt {
class Timer;
}

namespace shell {

class ClockWatch {
public:
    static constexpr double SAMPLE_MS = 10000;
    static constexpr double WINDOW_MS = 60000;
    static constexpr double LIMIT = 1.05;
    using Clock = std::function<double()>; // milliseconds

    // `monotonic` defaults to the system's steady clock.
    ClockWatch(std::function<void(const std::string&)> log, std::function<void(const std::string&)> report,
               Clock monotonic = {});
    ~ClockWatch();
    void start();
    // One sample; the timer calls it every 10 seconds of loop time.
    void sample();
    bool tripped() const { return tripped_; }

private:
    struct Sample {
        double mono, loop;
    };
    std::function<void(const std::string&)> log_, report_;
    Clock monotonic_;
    std::deque<Sample> samples_;
    bool tripped_ = false;
    std::shared_ptr<rt::Timer> timer_;
};

} // namespace shell

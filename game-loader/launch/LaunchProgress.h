#pragma once
// The loading view's scale during the launch: 100 in sixteenths, the core module taking
// six (0 to 37.5), the interface package one (to 43.75), the host's own total from seven
// (43.75) and its templates from twelve (75).
#include <functional>

namespace gameloader {

namespace progress {
inline constexpr double CORE_SHARE = 37.5;
inline constexpr double PACKAGE_SHARE = 6.25;
inline constexpr double HOST_START = 43.75;
inline constexpr double TEMPLATE_START = 75;
inline constexpr int LAST_STEP = 5;
inline constexpr int LAST_STEP_PROGRESS = 99;

// loaded / total within 0..1; 0 while the total is unknown.
double fractionOf(double loaded, double total);
// Cut to a whole number; 0 and below give 1, 100 and above give 99.
int checkNumber(double value);
int ofCore(double fraction);
int ofPackage(double fraction);
int ofHostTotal(double totalPro);
int ofTemplates(double templateProgress);
} // namespace progress

// Calls `refresh` once when the progress has not moved for more than STALL_MS.
class StallWatch {
public:
    static constexpr double STALL_MS = 30000;

    StallWatch(std::function<double()> clock, std::function<void()> refresh)
        : clock_(std::move(clock)), refresh_(std::move(refresh)) {}
    // `timeRefresh`: takes a progress value, cut to a whole number.
    void timeRefresh(double value);
    bool fired() const { return fired_; }

private:
    std::function<double()> clock_;
    std::function<void()> refresh_;
    bool started_ = false;
    bool fired_ = false;
    long long last_ = 0;
    double changedAt_ = 0;
};

} // namespace gameloader

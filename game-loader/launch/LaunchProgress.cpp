/*
 * Maps each launch stage onto one shared progress scale and watches that the value keeps moving.
 */
#include "game-loader/launch/LaunchProgress.h"

#include <cmath>

namespace gameloader {

namespace progress {

// The negated tests also catch NaN, which gives 0.
double fractionOf(double loaded, double total) {
    if (!(total > 0) || !(loaded > 0)) return 0;
    return std::fmin(1.0, loaded / total);
}

int checkNumber(double value) {
    if (std::isnan(value)) return 1;
    const double whole = std::trunc(value);
    if (whole <= 0) return 1;
    if (whole >= 100) return 99;
    return int(whole);
}

int ofCore(double fraction) { return checkNumber(CORE_SHARE * fraction); }
// Half a package gives 37.5 + 3.125, cut to 40.
int ofPackage(double fraction) { return checkNumber(CORE_SHARE + PACKAGE_SHARE * fraction); }
// The total is limited to 1..99 before the offset is added; 20 gives 63.
int ofHostTotal(double totalPro) { return int(HOST_START + checkNumber(totalPro)); }

int ofTemplates(double templateProgress) {
    // The view decides how to show values past 100.
    const double v = TEMPLATE_START + templateProgress;
    if (!std::isfinite(v)) return int(TEMPLATE_START);
    // The cap keeps the conversion within int's range.
    return int(std::trunc(std::fmin(v, 1e9)));
}

} // namespace progress

void StallWatch::timeRefresh(double value) {
    if (fired_ || std::isnan(value)) return;
    const long long whole = (long long)std::trunc(std::fmax(std::fmin(value, 1e15), -1e15));
    const double now = clock_();
    if (!started_ || whole != last_) {
        started_ = true;
        last_ = whole;
        changedAt_ = now;
        return;
    }
    if (now - changedAt_ > STALL_MS) {
        fired_ = true;
        if (refresh_) refresh_();
    }
}

} // namespace gameloader

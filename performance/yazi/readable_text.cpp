#include "performance/yazi/readable_text.h"

#include <algorithm>
#include <cmath>

namespace yazi {

double readablePixels(double dpi) {
    // Below the baseline density a screen pixel is already large enough.
    return MIN_TEXT_DP * std::max(1.0, dpi / 160);
}

double readableSize(double size, double screenScale, double minPixels) {
    if (!(size > 0) || !(screenScale > 0) || !std::isfinite(screenScale)) return size;
    if (size * screenScale >= minPixels - 1e-9) return size;
    return std::ceil(minPixels / screenScale * 2 - 1e-9) / 2;
}

} // namespace yazi

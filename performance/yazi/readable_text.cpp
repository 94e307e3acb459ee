/*
 * Stateless arithmetic: the density gives a minimum in pixels, the scale turns it into a font
 * size, and the field's box limits that size.
 */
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
    // Doubling around the rounding gives half steps; the small term keeps rounding noise from
    // adding another half.
    return std::ceil(minPixels / screenScale * 2 - 1e-9) / 2;
}

double sizeWithRoom(double size, double wanted, double textWidth, double textHeight, double boxWidth, double boxHeight,
                    bool wraps) {
    if (!(wanted > size) || !(size > 0)) return size;
    // The field's own two-pixel gutter on each side.
    constexpr double GUTTER = 4;
    double grow = wanted / size;
    if (!wraps && textWidth > 0 && boxWidth > 0) grow = std::min(grow, (boxWidth - GUTTER) / textWidth);
    if (textHeight > 0 && boxHeight > 0) {
        const double tall = std::max(0.0, (boxHeight - GUTTER) / textHeight);
        // Wrapped text grows in height with about the square of its size: 56 / 40 gives 1.18, so
        // 10 becomes 11.83, then 11.5.
        grow = std::min(grow, wraps ? std::sqrt(tall) : tall);
    }
    const double fitting = std::floor(size * grow * 2 + 1e-9) / 2;
    return std::max(size, std::min(wanted, fitting));
}

} // namespace yazi

#pragma once
// Numbers from outside (answers, documents, stored files) become integers here: a double
// beyond the target's range is undefined behaviour to convert, so it is clamped first.
#include <cmath>
#include <concepts>
#include <limits>

namespace rt {

// Truncates toward zero; NaN gives `fallback`, values past either end (infinities
// included) give that end.
template <std::integral T> constexpr T clampToInteger(double d, T fallback = 0) {
    if (std::isnan(d)) return fallback;
    // Both bounds are powers of two (or their neighbours) that a double holds or rounds
    // up to, so the comparisons are exact where it matters.
    constexpr double lo = double(std::numeric_limits<T>::min());
    constexpr double hi = double(std::numeric_limits<T>::max());
    if (d <= lo) return std::numeric_limits<T>::min();
    if (d >= hi) return std::numeric_limits<T>::max();
    return T(d);
}

constexpr int clampToInt(double d, int fallback = 0) {
    return clampToInteger<int>(d, fallback);
}

} // namespace rt

/*
 * Applies and combines per-channel multipliers and offsets on packed ARGB colours. Values stay
 * unclamped doubles while transforms are combined; clamping to 0..255 happens when a packed colour
 * is produced.
 */
#include "runtime/geom/color_transform.h"

#include <algorithm>
#include <cmath>

namespace rt {

namespace {
// Drops the fraction, then clamps: 300.7 gives 255 and -5 gives 0.
std::uint32_t channelOffset(double offset) {
    return static_cast<std::uint32_t>(std::clamp(std::trunc(offset), 0.0, 255.0));
}

// Limits the value before the cast, as converting an out-of-range double is undefined. 200 · 1.5 +
// 10 = 310 gives 255.
std::uint32_t mapChannel(std::uint32_t value, double multiplier, double offset) {
    double v = value * multiplier + offset;
    if (!(v > 0)) return 0; // NaN too
    return static_cast<std::uint32_t>(std::min(std::floor(v), 255.0));
}
} // namespace

std::uint32_t ColorTransform::color() const {
    return channelOffset(redOffset) << 16 | channelOffset(greenOffset) << 8 | channelOffset(blueOffset);
}

void ColorTransform::setColor(std::uint32_t rgb) {
    redOffset = (rgb >> 16) & 0xFF;
    greenOffset = (rgb >> 8) & 0xFF;
    blueOffset = rgb & 0xFF;
    redMultiplier = greenMultiplier = blueMultiplier = 0;
}

// Offsets come first because they need the old multipliers. With ·2 + 10 here and ·3 + 5 in s, the
// result is ·6 + 20.
void ColorTransform::concat(const ColorTransform& s) {
    redOffset += redMultiplier * s.redOffset;
    greenOffset += greenMultiplier * s.greenOffset;
    blueOffset += blueMultiplier * s.blueOffset;
    alphaOffset += alphaMultiplier * s.alphaOffset;
    redMultiplier *= s.redMultiplier;
    greenMultiplier *= s.greenMultiplier;
    blueMultiplier *= s.blueMultiplier;
    alphaMultiplier *= s.alphaMultiplier;
}

std::uint32_t ColorTransform::apply(std::uint32_t argb) const {
    return mapChannel(argb >> 24, alphaMultiplier, alphaOffset) << 24 |
           mapChannel((argb >> 16) & 0xFF, redMultiplier, redOffset) << 16 |
           mapChannel((argb >> 8) & 0xFF, greenMultiplier, greenOffset) << 8 |
           mapChannel(argb & 0xFF, blueMultiplier, blueOffset);
}

// Compares all eight fields exactly, without tolerance.
bool ColorTransform::isIdentity() const {
    return *this == ColorTransform();
}

} // namespace rt

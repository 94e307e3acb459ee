#pragma once
// Per-channel colour adjustment: each channel becomes channel · multiplier + offset.
#include <cstdint>

namespace rt {

struct ColorTransform {
    double redMultiplier = 1;
    double greenMultiplier = 1;
    double blueMultiplier = 1;
    double alphaMultiplier = 1;
    double redOffset = 0;
    double greenOffset = 0;
    double blueOffset = 0;
    double alphaOffset = 0;

    // The offsets as 0xRRGGBB.
    std::uint32_t color() const;
    // A solid colour: RGB offsets from 0xRRGGBB, RGB multipliers 0; alpha untouched.
    void setColor(std::uint32_t rgb);
    // Combines with `second` so that applying the result equals applying `second` first
    // and then the original transform.
    void concat(const ColorTransform& second);
    // An ARGB pixel through the transform, each channel clamped to 0..255.
    std::uint32_t apply(std::uint32_t argb) const;
    bool isIdentity() const;

    friend bool operator==(const ColorTransform&, const ColorTransform&) = default;
};

} // namespace rt

#pragma once
// The size rule of the text fix: a text the screen shows smaller than a readable minimum
// (in density-independent pixels) is raised to that minimum.
namespace yazi {

inline constexpr double MIN_TEXT_DP = 8;

// The smallest readable text height in screen pixels at the density.
double readablePixels(double dpi);

// The size (in the field's own units) that a text of `size` must take so that, drawn at
// `screenScale` screen pixels per unit, it is at least `minPixels` high; `size` itself
// when it already is, or when the scale is unknown. Raised sizes are rounded up to halves.
double readableSize(double size, double screenScale, double minPixels);

// How far a text of `size` can grow towards `wanted` inside its field's box without
// leaving it: `textWidth` and `textHeight` are measured at `size`, a wrapping text takes
// more lines as it grows. Rounded down to halves; never below `size`.
double sizeWithRoom(double size, double wanted, double textWidth, double textHeight, double boxWidth, double boxHeight,
                    bool wraps);

} // namespace yazi

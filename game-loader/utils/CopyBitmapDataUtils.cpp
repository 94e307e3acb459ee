/*
 * Draws a number as a row of digit pictures. digitsOf() turns the number into text, and
 * getNumberView() cuts one cell per character out of the strip and places it in the container. The
 * registered method does the same for callers by name, with defaults that must match the header's.
 */
#include "game-loader/utils/CopyBitmapDataUtils.h"

#include "runtime/display/bitmap.h"

#include <cmath>
#include <cstdio>

namespace gameloader {

std::string CopyBitmapDataUtils::digitsOf(double number) {
    if (!std::isfinite(number) || number < 0 || number >= 1e15) return {};
    char text[32];
    // Truncated first because "%.0f" rounds: 9.7 gives "09", not "10". The limit of 1e15 keeps the
    // text within the buffer.
    std::snprintf(text, sizeof text, "%02.0f", std::trunc(number));
    return text;
}

void CopyBitmapDataUtils::getNumberView(rt::DisplayObjectContainer& into, double number, const rt::BitmapData& strip,
                                        int cellWidth, int cellHeight, int step, int stripCellWidth) {
    into.removeChildren();
    std::string digits = digitsOf(number);
    for (size_t i = 0; i < digits.size(); ++i) {
        auto glyph = std::make_shared<rt::BitmapData>(cellWidth, cellHeight, true, 0);
        double glyphIndex = digits[i] - '0';
        // The digit picks the cell: with cells 20 wide, a 7 is copied from x = 140.
        glyph->copyPixels(strip, rt::RectF{glyphIndex * stripCellWidth, 0, double(cellWidth), double(cellHeight)},
                          rt::PointF{0, 0});
        auto bitmap = std::make_shared<rt::Bitmap>(glyph);
        bitmap->setX(double(i) * step);
        into.addChild(bitmap);
    }
}

VORNA_DEFINE_CLASS(CopyBitmapDataUtils, "utils.CopyBitmapDataUtils") {
    cls.staticMethod("getNumberView", +[](std::shared_ptr<rt::DisplayObjectContainer> into, double number,
                                          std::shared_ptr<rt::BitmapData> strip, rt::Value cellWidth,
                                          rt::Value cellHeight, rt::Value step, rt::Value stripCellWidth) {
        if (!into || !strip) return;
        auto given = [](const rt::Value& v, int fallback) { return v.isUndefined() ? fallback : v.toInt(); };
        getNumberView(*into, number, *strip, given(cellWidth, 20), given(cellHeight, 22), given(step, 15),
                      given(stripCellWidth, 20));
    });
}

} // namespace gameloader

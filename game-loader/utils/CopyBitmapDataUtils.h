#pragma once
// Numbers drawn from a strip of digit glyphs ("0123456789." in equal cells).
#include "runtime/core/class_builder.h"
#include "runtime/display/bitmap_data.h"
#include "runtime/display/container.h"

#include <string>

namespace gameloader {

class CopyBitmapDataUtils : public rt::Object {
    VORNA_OBJECT(CopyBitmapDataUtils, rt::Object)
public:
    // Empties `into` and writes the number there, at least two digits (a leading "0" below
    // 10), each glyph `step` pixels right of the one before. A negative or non-finite number
    // leaves it empty.
    static void getNumberView(rt::DisplayObjectContainer& into, double number, const rt::BitmapData& strip,
                              int cellWidth = 20, int cellHeight = 22, int step = 15, int stripCellWidth = 20);
    // The glyphs drawn for a number ("" when nothing is drawn).
    static std::string digitsOf(double number);
};

} // namespace gameloader

#pragma once
// The outline of a picture's opaque pixels as a filled shape: through the topmost opaque
// pixel of each column left to right, back through the bottommost right to left.
#include "runtime/display/bitmap_data.h"
#include "runtime/display/sprite.h"

namespace ui {

struct PNGHitAreaFactory {
    static std::shared_ptr<rt::Sprite> drawHitArea(const rt::BitmapData& picture);
};

} // namespace ui

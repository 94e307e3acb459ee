#pragma once
// Nine-slice scaling of a picture: for a grid inside the source and a target size,
// the four corners are drawn unscaled, the four edge strips stretched along their
// length only and the centre stretched both ways. The target is never smaller than
// the source less the grid's centre (the corners always fit).
#include "runtime/geom/rectangle.h"

#include "runtime/render/cairo_handle.h"

#include <memory>

namespace rt {

class BitmapData;

struct NineSliceSize {
    double width = 0;
    double height = 0;
};

// Raises an ArgumentError when the grid is empty or reaches beyond a source of that size.
void checkNineSliceGrid(const Rectangle& grid, double sourceWidth, double sourceHeight);

// The size actually drawn for a wanted one.
NineSliceSize nineSliceSize(const Rectangle& grid, double sourceWidth, double sourceHeight, double width,
                            double height);

// Draws `source` (an image surface) into `cr` at the origin of its user space, at the
// clamped target size. `smooth` picks bilinear over nearest sampling for the
// stretched parts; corners copy their pixels either way when the user space maps to
// whole device pixels.
void drawNineSlice(cairo_t* cr, cairo_surface_t* source, const Rectangle& grid, double width, double height,
                   double alpha = 1, bool smooth = true);

// A new ARGB32 image surface of the clamped target size (rounded to whole pixels)
// holding the scaled picture.
CairoSurface scaleNineSlice(cairo_surface_t* source, const Rectangle& grid, double width, double height,
                                bool smooth = true);

// The same for bitmap data: a new bitmap data of the clamped, whole-pixel size.
std::shared_ptr<BitmapData> scaleNineSlice(const BitmapData& source, const Rectangle& grid, double width,
                                           double height, bool smooth = true);

} // namespace rt

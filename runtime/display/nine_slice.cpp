/*
 * Scales a picture by cutting it into a three by three grid and painting each cell into its own
 * target rectangle. The sizes go through one clamp, so the target always has room for the unscaled
 * borders, and the grid is checked before it is used for drawing. The two scaling functions round
 * the wanted size, make a new surface or bitmap and let the drawing function fill it.
 */
#include "runtime/display/nine_slice.h"

#include "runtime/core/error.h"
#include "runtime/display/bitmap_data.h"

#include <algorithm>
#include <cmath>

namespace rt {

// A grid touching the picture's edges passes, which leaves border cells of zero size for drawing
// to skip.
void checkNineSliceGrid(const Rectangle& grid, double sourceWidth, double sourceHeight) {
    // Comparisons with NaN are false, so the range tests below would let one through without this
    // check.
    bool finite = std::isfinite(grid.x) && std::isfinite(grid.y) && std::isfinite(grid.width) &&
                  std::isfinite(grid.height);
    if (!finite || grid.isEmpty() || grid.x < 0 || grid.y < 0 || grid.right() > sourceWidth ||
        grid.bottom() > sourceHeight)
        throw ArgumentError("The nine-slice grid must lie inside the picture.", 2004);
}

NineSliceSize nineSliceSize(const Rectangle& grid, double sourceWidth, double sourceHeight, double width,
                            double height) {
    // The borders alone set the minimum: a source 30 wide with a grid 10 wide needs 20, so a
    // wanted 12 becomes 20 and 50 stays 50.
    double minW = sourceWidth - grid.width;
    double minH = sourceHeight - grid.height;
    // NaN counts as 0 and so ends up at the minimum.
    return {std::max(std::isnan(width) ? 0.0 : width, minW),
            std::max(std::isnan(height) ? 0.0 : height, minH)};
}

void drawNineSlice(cairo_t* cr, cairo_surface_t* source, const Rectangle& grid, double width, double height,
                   double alpha, bool smooth) {
    double sw = cairo_image_surface_get_width(source);
    double sh = cairo_image_surface_get_height(source);
    checkNineSliceGrid(grid, sw, sh);
    NineSliceSize size = nineSliceSize(grid, sw, sh, width, height);

    // Source columns and rows, and where each lands in the target.
    const double sx[4] = {0, grid.x, grid.right(), sw};
    const double sy[4] = {0, grid.y, grid.bottom(), sh};
    // Borders keep their source size and the middle takes the rest. With a source 30 wide, a grid
    // from 10 to 20 and a target of 50, the columns 0, 10, 20, 30 land at 0, 10, 40, 50.
    const double tx[4] = {0, grid.x, size.width - (sw - grid.right()), size.width};
    const double ty[4] = {0, grid.y, size.height - (sh - grid.bottom()), size.height};

    cairo_save(cr);
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            double pw = sx[col + 1] - sx[col], ph = sy[row + 1] - sy[row];
            double dw = tx[col + 1] - tx[col], dh = ty[row + 1] - ty[row];
            // Cells vanish when the grid touches an edge or the target is at its minimum; skipping
            // them also keeps the divisions below from meeting a zero.
            if (pw <= 0 || ph <= 0 || dw <= 0 || dh <= 0) continue;
            // A patch of its own, padded at its edges, so stretching never samples a neighbour.
            CairoSurface patch(cairo_surface_create_for_rectangle(source, sx[col], sy[row], pw, ph));
            CairoPattern owned(cairo_pattern_create_for_surface(patch.get()));
            cairo_pattern_t* pat = owned.get();
            cairo_pattern_set_extend(pat, CAIRO_EXTEND_PAD);
            bool scaled = dw != pw || dh != ph;
            cairo_pattern_set_filter(pat, scaled && smooth ? CAIRO_FILTER_BILINEAR : CAIRO_FILTER_NEAREST);
            cairo_matrix_t m;
            // A pattern matrix maps target to source, hence the inverse ratio. In the example
            // above, target x 25 in the middle column gives (25 - 10) / 3 = 5 within the patch.
            cairo_matrix_init_scale(&m, pw / dw, ph / dh);
            cairo_matrix_translate(&m, -tx[col], -ty[row]);
            cairo_pattern_set_matrix(pat, &m);
            cairo_set_source(cr, pat);
            cairo_rectangle(cr, tx[col], ty[row], dw, dh);
            if (alpha >= 1) {
                cairo_fill(cr);
            } else {
                // The inner save and restore drop the clip again, so the next cell is not cut to
                // this one.
                cairo_save(cr);
                cairo_clip(cr);
                cairo_paint_with_alpha(cr, alpha);
                cairo_restore(cr);
            }
        }
    }
    cairo_restore(cr);
}

CairoSurface scaleNineSlice(cairo_surface_t* source, const Rectangle& grid, double width, double height,
                            bool smooth) {
    double sw = cairo_image_surface_get_width(source);
    double sh = cairo_image_surface_get_height(source);
    checkNineSliceGrid(grid, sw, sh);
    NineSliceSize size = nineSliceSize(grid, sw, sh, std::round(width), std::round(height));
    // Capping before the conversion keeps huge or infinite sizes within the range of int.
    int w = int(std::min(size.width, 16384.0)), h = int(std::min(size.height, 16384.0));
    CairoSurface out(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, std::max(w, 0), std::max(h, 0)));
    {
        CairoContext cr(cairo_create(out.get()));
        // Pixels replace the target instead of blending with it, so translucent ones arrive
        // unchanged.
        cairo_set_operator(cr.get(), CAIRO_OPERATOR_SOURCE);
        drawNineSlice(cr.get(), source, grid, w, h, 1, smooth);
    }
    cairo_surface_flush(out.get());
    return out;
}

std::shared_ptr<BitmapData> scaleNineSlice(const BitmapData& source, const Rectangle& grid, double width,
                                           double height, bool smooth) {
    if (source.disposed()) throw ArgumentError("Invalid BitmapData.", errnum::InvalidBitmapData);
    checkNineSliceGrid(grid, source.width(), source.height());
    NineSliceSize size =
        nineSliceSize(grid, source.width(), source.height(), std::round(width), std::round(height));
    // A grid covering the whole picture allows a size of 0, so at least one pixel is kept each
    // way.
    auto out = std::make_shared<BitmapData>(std::max(1, int(size.width)), std::max(1, int(size.height)),
                                            source.transparent(), 0);
    {
        CairoContext cr(cairo_create(out->surface()));
        cairo_set_operator(cr.get(), CAIRO_OPERATOR_SOURCE);
        drawNineSlice(cr.get(), source.surface(), grid, size.width, size.height, 1, smooth);
    }
    cairo_surface_flush(out->surface());
    // The pixels were written through the surface, past the bitmap's own methods, so it has to be
    // told.
    out->markDirty();
    return out;
}

} // namespace rt

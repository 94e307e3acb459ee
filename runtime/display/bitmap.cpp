/*
 * Shows a BitmapData on the display list by painting its cairo surface. The object registers
 * itself as a viewer of its data, so that pixel changes invalidate its content, and it must leave
 * that list before it lets go of the data or dies. Setters invalidate too, and rendering picks
 * snapping and filter from the current matrix.
 */
#include "runtime/display/bitmap.h"

namespace rt {

Bitmap::Bitmap(BitmapDataPtr data, std::string pixelSnapping, bool smoothing)
    : data_(std::move(data)), pixelSnapping_(pixelSnapping.empty() ? "auto" : std::move(pixelSnapping)),
      smoothing_(smoothing) {
    if (data_) data_->addViewer(this);
}

// The data can outlive this object through other owners and would otherwise notify a dead viewer.
Bitmap::~Bitmap() {
    if (data_) data_->removeViewer(this);
}

void Bitmap::setBitmapData(BitmapDataPtr d) {
    // Leaves the old data while data_ still points to it. Setting the same data again is fine, as
    // it is removed and then added back.
    if (data_) data_->removeViewer(this);
    data_ = std::move(d);
    if (data_) data_->addViewer(this);
    invalidateContent();
}
void Bitmap::setSmoothing(bool v) {
    smoothing_ = v;
    invalidateContent();
}
void Bitmap::setPixelSnapping(std::string v) {
    pixelSnapping_ = std::move(v);
    invalidateContent();
}

RectF Bitmap::contentBounds(bool) const {
    // Disposed data has no surface left, so it counts as empty, just like no data.
    if (!data_ || data_->disposed()) return {};
    return data_->rect();
}

void Bitmap::renderContent(RenderContext& ctx) const {
    if (!data_ || data_->disposed()) return;
    cairo_t* cr = ctx.cr;
    const Affine& m = ctx.matrix;
    bool translateOnly = m.a == 1 && m.b == 0 && m.c == 0 && m.d == 1;
    // In "auto" mode an offset of 10.4 is rounded to 10, but a scaled or rotated picture keeps its
    // exact position.
    bool snap = pixelSnapping_ == "always" || (pixelSnapping_ == "auto" && translateOnly);
    cairo_save(cr);
    if (snap) {
        // Whole device pixels: the picture stays sharp.
        cairo_matrix_t dm = {m.a, m.b, m.c, m.d, std::round(m.tx), std::round(m.ty)};
        cairo_set_matrix(cr, &dm);
    }
    cairo_set_source_surface(cr, data_->surface(), 0, 0);
    cairo_pattern_t* p = cairo_get_source(cr);
    // Without scaling or rotation pixels map one to one, so nearest is used even when smoothing is
    // on. Otherwise bilinear needs both this object's flag and the context's.
    cairo_pattern_set_filter(p, (smoothing_ && ctx.smoothing && !translateOnly) ? CAIRO_FILTER_BILINEAR
                                : translateOnly                                 ? CAIRO_FILTER_NEAREST
                                                                                : CAIRO_FILTER_FAST);
    cairo_pattern_set_extend(p, CAIRO_EXTEND_NONE);
    // Paint fills the whole clip region, so the clip limits it to the picture and cuts the soft
    // fringe that filtering would leave around the edges.
    cairo_rectangle(cr, 0, 0, data_->width(), data_->height());
    cairo_clip(cr);
    if (ctx.alpha >= 1)
        cairo_paint(cr);
    else
        cairo_paint_with_alpha(cr, ctx.alpha);
    cairo_restore(cr);
}

VORNA_DEFINE_CLASS(Bitmap, "vorna.display.Bitmap") {
    cls.constructor<BitmapDataPtr, std::string, bool>()
        .accessor("bitmapData", &Bitmap::bitmapData, &Bitmap::setBitmapData)
        .accessor("smoothing", &Bitmap::smoothing, &Bitmap::setSmoothing)
        .accessor("pixelSnapping", &Bitmap::pixelSnappingValue, &Bitmap::setPixelSnapping);
}

} // namespace rt

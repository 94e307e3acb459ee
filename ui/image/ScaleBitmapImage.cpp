/*
 * Shows one source bitmap at any size by drawing a fresh nine-slice copy, or by scaling the source
 * when no grid is set. ScaleBitmap keeps the source apart from the copy on display, so each redraw
 * starts from the original pixels and not from an already stretched result. ScaleBitmapImage
 * creates the source from the resource link, wraps it and passes on the grid; later size changes
 * reach the width and height accessors by name.
 */
#include "ui/image/ScaleBitmapImage.h"

#include "runtime/display/nine_slice.h"
#include "utils/ClassUtils.h"
#include "utils/ObjectUtils.h"

#include <cmath>

namespace ui {

// The base takes a copy of the pointer before source_ moves it, and the sizes read source_, not
// the emptied parameter. This relies on source_ being declared before width_ and height_.
ScaleBitmap::ScaleBitmap(rt::BitmapDataPtr source)
    : rt::Bitmap(source, "auto", true), source_(std::move(source)),
      width_(source_ ? source_->width() : 0), height_(source_ ? source_->height() : 0) {}

void ScaleBitmap::setGrid(const rt::Rectangle& grid) {
    if (!source_) return;
    // The check runs before the grid is stored, so a grid that raises an error leaves the previous
    // one in use.
    rt::checkNineSliceGrid(grid, source_->width(), source_->height());
    grid_ = grid;
    redraw();
}

void ScaleBitmap::setWidth(double w) {
    if (w == width_) return;
    width_ = w;
    redraw();
}

void ScaleBitmap::setHeight(double h) {
    if (h == height_) return;
    height_ = h;
    redraw();
}

void ScaleBitmap::redraw() {
    if (!source_ || source_->disposed()) return;
    auto old = bitmapData();
    if (grid_) {
        // The copy is already drawn at full size, so a scale left from an earlier stretch without
        // a grid would enlarge it twice.
        setScaleX(1);
        setScaleY(1);
        setBitmapData(rt::scaleNineSlice(*source_, *grid_, width_, height_));
    } else {
        // Without a grid the source is stretched as a whole.
        setBitmapData(source_);
        // A source 40 wide shown at width 100 gets a scale of 2.5; an empty source keeps scale 1
        // and avoids a division by zero.
        setScaleX(source_->width() > 0 ? width_ / source_->width() : 1);
        setScaleY(source_->height() > 0 ? height_ / source_->height() : 1);
    }
    // The old copy is freed after its replacement is shown. The source is spared because the next
    // redraw needs it.
    if (old && old != source_) old->dispose();
}

void ScaleBitmap::disposeSource() {
    auto shown = bitmapData();
    setBitmapData(nullptr);
    if (shown && shown != source_) shown->dispose();
    if (source_) source_->dispose();
    source_.reset();
}

VORNA_DEFINE_CLASS(ScaleBitmap, "com.brelwick.ui.image.ScaleBitmap") {
    cls.accessor("width", &ScaleBitmap::width, &ScaleBitmap::setWidth)
        .accessor("height", &ScaleBitmap::height, &ScaleBitmap::setHeight);
}

void ScaleBitmapImage::renewDisplay() {
    // Detaching the old picture does not free its pixels, so its copy and source are disposed here
    // first.
    if (auto old = std::dynamic_pointer_cast<ScaleBitmap>(display_)) old->disposeSource();
    if (display_) utils::ObjectUtils::removeFromParent(display_.get());
    display_.reset();
    if (resourceLink_.empty()) return;
    const rt::Value size[] = {int(std::lround(width_)), int(std::lround(height_))};
    auto data = std::dynamic_pointer_cast<rt::BitmapData>(utils::ClassUtils::CreatInstance(resourceLink_, size));
    if (!data) return;
    display_ = std::make_shared<ScaleBitmap>(data);
    addChildAt(display_, 0);
    // A grid given before the picture existed applies now.
    if (grid_.size() == 4) applyGrid(rt::RectF(rt::Rectangle(grid_[0], grid_[1], grid_[2] - grid_[0], grid_[3] - grid_[1])));
}

void ScaleBitmapImage::applyGrid(const rt::RectF& grid) {
    if (auto bitmap = std::dynamic_pointer_cast<ScaleBitmap>(display_)) bitmap->setGrid(grid);
}

VORNA_DEFINE_CLASS(ScaleBitmapImage, "com.brelwick.ui.image.ScaleBitmapImage") {
    cls.constructor<>();
}

} // namespace ui

/*
 * Shows one display made from a resource link, with size, nine-slice grid and filters applied to
 * it in the update step. Setters only record what changed; onProppertiesUpdate replaces the
 * display first, because the later steps work on it. Filters come as one list per frame: the first
 * goes on the display, and setFrame puts the chosen list on the image itself.
 */
#include "ui/image/Image.h"

#include "geom/NumberList.h"
#include "runtime/core/error.h"
#include "ui/ComponentFactory.h"
#include "utils/ObjectUtils.h"

namespace ui {

void Image::setResourceLink(std::string link) {
    if (link == resourceLink_) return;
    resourceLink_ = std::move(link);
    onPropertiesChanged(P_resourceLink);
}

void Image::setScaleGridString(std::string text) {
    if (text == scaleGridString_) return;
    std::vector<int> n = geom::parseWholeNumbers(text, "scale grid");
    // Checked before anything is stored, so a bad text throws and leaves the old grid in place.
    if (n.size() != 4) throw rt::ArgumentError("a scale grid takes four numbers: \"" + text + "\"");
    scaleGridString_ = std::move(text);
    grid_.assign(n.begin(), n.end());
    onPropertiesChanged(P_scale9Grid);
}

void Image::setFilterString(std::string text) {
    if (text == filterString_) return;
    filterString_ = std::move(text);
    setFrameFilters(instance::ComponentFactory::Instance().creatFrameFilters(filterString_));
}

void Image::setFrameFilters(std::vector<std::vector<rt::FilterPtr>> frames) {
    frameFilters_ = std::move(frames);
    onPropertiesChanged(P_frameFilters);
}

void Image::renewDisplay() {
    if (display_) utils::ObjectUtils::removeFromParent(display_.get());
    display_.reset();
    if (resourceLink_.empty()) return;
    display_ = instance::ComponentFactory::Instance().creat(resourceLink_).as<rt::DisplayObject>();
    // Index 0 puts the new display beneath any other children.
    if (display_) addChildAt(display_, 0);
}

void Image::applyGrid(const rt::RectF& grid) {
    display_->setScale9Grid(grid);
}

void Image::setDisplaySize(double w, double h, bool widthToo, bool heightToo) {
    // By name, so that a display with its own size rule (a nine-slice picture) redraws.
    if (widthToo) display_->set("width", w);
    if (heightToo) display_->set("height", h);
}

void Image::onProppertiesUpdate() {
    Component::onProppertiesUpdate();
    if (changed(P_resourceLink)) renewDisplay();
    const bool first = firstUpdate_;
    firstUpdate_ = false;
    if (!display_) return;
    // On the first update a size left at 0 is taken from the display. The fields are written
    // directly, so no key is recorded and no further draw starts.
    if (first) {
        if (width_ == 0) width_ = display_->get("width").toNumber();
        if (height_ == 0) height_ = display_->get("height").toNumber();
    }
    if (changed(P_width) || changed(P_height)) setDisplaySize(width_, height_, changed(P_width), changed(P_height));
    // The numbers are left, top, right and bottom: 10, 10, 50, 40 gives a rectangle at 10, 10 that
    // is 40 wide and 30 high.
    if (changed(P_scale9Grid) && grid_.size() == 4)
        applyGrid(rt::RectF(rt::Rectangle(grid_[0], grid_[1], grid_[2] - grid_[0], grid_[3] - grid_[1])));
    if (changed(P_frameFilters) || changed(P_resourceLink))
        display_->setFilters(frameFilters_.empty() ? std::vector<rt::FilterPtr>{} : frameFilters_[0]);
}

// Frames count from 1, so frame 2 uses entry 1. A number outside the list changes nothing.
void Image::setFrame(int frame) {
    if (frameFilters_.empty() || frame < 1 || frame > int(frameFilters_.size())) return;
    setFilters(frameFilters_[size_t(frame - 1)]);
}

void Image::dispose() {
    // Drops only this reference; the display is still a child, and Component::dispose takes care
    // of it.
    display_.reset();
    Component::dispose();
}

VORNA_DEFINE_CLASS(Image, "com.brelwick.ui.image.Image") {
    cls.constructor<>()
        .accessor("resourceLink", &Image::resourceLinkValue, &Image::setResourceLink)
        .accessor("scaleGridString", &Image::scaleGridString, &Image::setScaleGridString)
        .accessor("filterString", &Image::filterString, &Image::setFilterString)
        .accessor("display", &Image::displayValue)
        .method("setFrame", &Image::setFrame)
        .staticMember("P_scale9Grid", P_scale9Grid);
}

} // namespace ui

/*
 * Declares the display object that shows a BitmapData, with the snapping mode and smoothing flag
 * used when it is drawn. The destructor is overridden because the object has to sign off from its
 * data's viewers.
 */
#pragma once
// A leaf that shows bitmap data.
#include "runtime/display/bitmap_data.h"
#include "runtime/display/display_object.h"

namespace rt {

class Bitmap : public DisplayObject {
    VORNA_OBJECT(Bitmap, DisplayObject)
public:
    explicit Bitmap(BitmapDataPtr data = nullptr, std::string pixelSnapping = "auto", bool smoothing = false);
    ~Bitmap() override;

    BitmapDataPtr bitmapData() const { return data_; }
    void setBitmapData(BitmapDataPtr d);
    bool smoothing() const { return smoothing_; }
    void setSmoothing(bool v);
    // "never", "always" or "auto" (snap when only translated).
    const std::string& pixelSnapping() const { return pixelSnapping_; }
    std::string pixelSnappingValue() const { return pixelSnapping_; }
    void setPixelSnapping(std::string v);

    void renderContent(RenderContext& ctx) const override;
    RectF contentBounds(bool includeStrokes) const override;

private:
    // May be null, and may be disposed by another owner while still held here.
    BitmapDataPtr data_;
    std::string pixelSnapping_;
    bool smoothing_;
};

} // namespace rt

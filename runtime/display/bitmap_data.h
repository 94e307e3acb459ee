#pragma once
// Pixel buffers. Stored premultiplied in a Cairo ARGB32 image surface; the pixel
// accessors speak unpremultiplied 0xAARRGGBB.
#include "runtime/core/class_builder.h"
#include "runtime/display/geometry.h"

#include "runtime/render/cairo_handle.h"

#include <memory>
#include <optional>
#include <vector>

namespace rt {

class DisplayObject;

class BitmapData : public Object {
    VORNA_OBJECT(BitmapData, Object)
public:
    // Sizes outside 1..8191 (or a product over 16M pixels) raise an ArgumentError.
    BitmapData(int width, int height, bool transparent = true, uint32_t fillColor = 0xFFFFFFFF);
    // The scripted constructor: (width, height, transparent = true, fillColor = 0xFFFFFFFF).
    explicit BitmapData(Args args);
    ~BitmapData() override;

    int width() const { return width_; }
    int height() const { return height_; }
    bool transparent() const { return transparent_; }
    RectF rect() const { return {0, 0, double(width_), double(height_)}; }
    bool disposed() const { return !surface_; }

    uint32_t getPixel(int x, int y) const;   // 0xRRGGBB, 0 outside
    uint32_t getPixel32(int x, int y) const; // 0xAARRGGBB, 0 outside
    void setPixel(int x, int y, uint32_t rgb);
    void setPixel32(int x, int y, uint32_t argb);
    void fillRect(const RectF& r, uint32_t argb);
    // Copies a source rectangle to destPoint, replacing what is there.
    void copyPixels(const BitmapData& src, const RectF& srcRect, PointF destPoint, bool mergeAlpha = false);
    // Draws a display object (and its subtree) through a matrix, on top of the pixels.
    void draw(const DisplayObject& source, const Affine& matrix = {},
              std::optional<RectF> clip = std::nullopt, bool smoothing = false);
    void draw(const BitmapData& source, const Affine& matrix = {}, std::optional<RectF> clip = std::nullopt,
              bool smoothing = false);
    // Smallest rectangle of pixels with (pixel & mask) == color (or != color when findColor is false).
    RectF getColorBoundsRect(uint32_t mask, uint32_t color, bool findColor = true) const;
    void dispose();
    std::shared_ptr<BitmapData> clone() const;

    // Premultiplied native-endian ARGB32 access for the renderer and filters.
    cairo_surface_t* surface() const { return surface_.get(); }
    uint32_t* data() const;
    int stride() const; // in pixels
    // Call after writing through data() directly.
    void markDirty();
    uint64_t version() const { return version_; }
    // Display objects showing these pixels; told when they change.
    void addViewer(DisplayObject* d) { viewers_.push_back(d); }
    void removeViewer(DisplayObject* d) { std::erase(viewers_, d); }

private:
    void requireLive() const;
    Value getColorBoundsRectValue(Args args);
    void fillRectValue(Value rect, uint32_t color);
    Value copyPixelsValue(Args args);
    Value drawValue(Args args);
    Value rectValue() const;

    int width_, height_;
    bool transparent_;
    CairoSurface surface_;
    uint64_t version_ = 0;
    std::vector<DisplayObject*> viewers_;
};
using BitmapDataPtr = std::shared_ptr<BitmapData>;

// Pixel conversions between straight 0xAARRGGBB and premultiplied ARGB32.
uint32_t premultiply(uint32_t argb);
uint32_t unpremultiply(uint32_t pargb);

} // namespace rt

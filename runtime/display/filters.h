/*
 * Rewrites a rendered picture's pixels in place through one polymorphic interface. A caller first
 * asks padding() how much margin the output needs, then hands apply() a buffer that has that
 * margin, since the filter gets a bare pointer and a fixed size to work within. Settings live in
 * public fields of each concrete filter, and clone() duplicates them through that class's
 * hand-written copy constructor. Those constructors build a fresh base instead of copying it, so
 * only the settings pass to the clone.
 */
#pragma once
// Pixel filters applied to the rendered picture of a display object, in device
// pixels, on premultiplied ARGB32 buffers. Blur is `quality` box-blur passes.
#include "runtime/core/class_builder.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace rt {

// A premultiplied ARGB32 buffer that a filter rewrites in place.
struct PixelBuffer {
    // Not owned: the struct frees nothing, so the memory must outlive the filter call. Pixel (x,
    // y) is data[y * stride + x]; with a stride of 12, pixel (3, 2) is element 27. A stride given
    // in bytes, as Cairo reports it, must be divided by 4 first.
    uint32_t* data;
    int width, height, stride; // stride in pixels
};

class BitmapFilter : public Object {
    VORNA_OBJECT(BitmapFilter, Object)
public:
    // How far the filter's output can reach beyond the input, in pixels, per side.
    virtual void padding(int& left, int& top, int& right, int& bottom) const {
        // Writes all four outputs, so callers may pass uninitialised ints. ColorMatrixFilter keeps
        // this default because it changes colours without spreading them to neighbouring pixels.
        left = top = right = bottom = 0;
    }
    // The default leaves the picture unchanged. It is const, so an override can't alter its
    // ordinary settings while it draws.
    virtual void apply(PixelBuffer& buf) const {}
    // A further subclass needs its own override; an inherited one would build the parent type and
    // drop the added fields.
    virtual std::shared_ptr<BitmapFilter> clone() const = 0;
};

class BlurFilter : public BitmapFilter {
    VORNA_OBJECT(BlurFilter, BitmapFilter)
public:
    BlurFilter(double blurX = 4, double blurY = 4, int quality = 1)
        : blurX(blurX), blurY(blurY), quality(quality) {}
    double blurX, blurY;
    int quality;
    void padding(int& l, int& t, int& r, int& b) const override;
    void apply(PixelBuffer& buf) const override;
    std::shared_ptr<BitmapFilter> clone() const override { return std::make_shared<BlurFilter>(*this); }
    explicit BlurFilter(Args args);
    // A new field must be added to this list too, or clone() leaves it at its default or
    // uninitialised.
    BlurFilter(const BlurFilter& o) : BitmapFilter(), blurX(o.blurX), blurY(o.blurY), quality(o.quality) {}
};

class GlowFilter : public BitmapFilter {
    VORNA_OBJECT(GlowFilter, BitmapFilter)
public:
    GlowFilter(uint32_t color = 0xFF0000, double alpha = 1, double blurX = 6, double blurY = 6,
               double strength = 2, int quality = 1, bool inner = false, bool knockout = false)
        : color(color), alpha(alpha), blurX(blurX), blurY(blurY), strength(strength), quality(quality),
          inner(inner), knockout(knockout) {}
    explicit GlowFilter(Args args);
    GlowFilter(const GlowFilter& o)
        : BitmapFilter(), color(o.color), alpha(o.alpha), blurX(o.blurX), blurY(o.blurY),
          strength(o.strength), quality(o.quality), inner(o.inner), knockout(o.knockout) {}
    // Opacity is a separate field; the default 0xFF0000 has a zero top byte.
    uint32_t color;
    double alpha, blurX, blurY, strength;
    int quality;
    bool inner, knockout;
    void padding(int& l, int& t, int& r, int& b) const override;
    void apply(PixelBuffer& buf) const override;
    std::shared_ptr<BitmapFilter> clone() const override { return std::make_shared<GlowFilter>(*this); }
};

class DropShadowFilter : public BitmapFilter {
    VORNA_OBJECT(DropShadowFilter, BitmapFilter)
public:
    DropShadowFilter(double distance = 4, double angle = 45, uint32_t color = 0, double alpha = 1,
                     double blurX = 4, double blurY = 4, double strength = 1, int quality = 1,
                     bool inner = false, bool knockout = false, bool hideObject = false)
        : distance(distance), angle(angle), color(color), alpha(alpha), blurX(blurX), blurY(blurY),
          strength(strength), quality(quality), inner(inner), knockout(knockout), hideObject(hideObject) {}
    explicit DropShadowFilter(Args args);
    // Numbers and flags have no initial value here until copyFrom() runs, so a field it misses is
    // indeterminate in the clone.
    DropShadowFilter(const DropShadowFilter& o) : BitmapFilter() { copyFrom(o); }
    double distance, angle; // angle in degrees
    uint32_t color;
    double alpha, blurX, blurY, strength;
    int quality;
    bool inner, knockout, hideObject;
    void padding(int& l, int& t, int& r, int& b) const override;
    void apply(PixelBuffer& buf) const override;
    std::shared_ptr<BitmapFilter> clone() const override { return std::make_shared<DropShadowFilter>(*this); }

private:
    void copyFrom(const DropShadowFilter& o);
};

class GradientGlowFilter : public BitmapFilter {
    VORNA_OBJECT(GradientGlowFilter, BitmapFilter)
public:
    // type: "outer", "inner" or "full".
    GradientGlowFilter(double distance = 4, double angle = 45, ArrayPtr colors = nullptr,
                       ArrayPtr alphas = nullptr, ArrayPtr ratios = nullptr, double blurX = 4,
                       double blurY = 4, double strength = 1, int quality = 1, std::string type = "inner",
                       bool knockout = false);
    GradientGlowFilter(const GradientGlowFilter& o) : BitmapFilter() { copyFrom(o); }
    double distance, angle;
    // Separate storage from the arrays passed to the constructor, so later edits to those arrays
    // don't reach the filter.
    std::vector<uint32_t> colors;
    std::vector<double> alphas;
    std::vector<int> ratios;
    double blurX, blurY, strength;
    int quality;
    std::string type;
    bool knockout;
    void padding(int& l, int& t, int& r, int& b) const override;
    void apply(PixelBuffer& buf) const override;
    std::shared_ptr<BitmapFilter> clone() const override {
        return std::make_shared<GradientGlowFilter>(*this);
    }

private:
    void copyFrom(const GradientGlowFilter& o);
    Value colorsValue() const;
    void setColorsValue(Value v);
    Value alphasValue() const;
    void setAlphasValue(Value v);
    Value ratiosValue() const;
    void setRatiosValue(Value v);
};

class ColorMatrixFilter : public BitmapFilter {
    VORNA_OBJECT(ColorMatrixFilter, BitmapFilter)
public:
    // 20 numbers, row by row: R' = m0*R + m1*G + m2*B + m3*A + m4 (offsets in 0..255), then G', B', A'.
    explicit ColorMatrixFilter(ArrayPtr matrix = nullptr);
    // normalise() reads the member, so it has to run after the move. Code that assigns the public
    // matrix directly bypasses it.
    explicit ColorMatrixFilter(std::vector<double> m) : matrix(std::move(m)) { normalise(); }
    ColorMatrixFilter(const ColorMatrixFilter& o) : BitmapFilter(), matrix(o.matrix) {}
    // The entry for row r, column c is at r * 5 + c, so green's own factor is m6 and its offset
    // m9. The identity has 1 at 0, 6, 12 and 18, and 0 elsewhere.
    std::vector<double> matrix;
    void apply(PixelBuffer& buf) const override;
    std::shared_ptr<BitmapFilter> clone() const override {
        return std::make_shared<ColorMatrixFilter>(*this);
    }

private:
    void normalise();
    Value matrixValue() const;
    void setMatrixValue(Value v);
};

// Box blur of the alpha channel only (or of all channels), `passes` times.
void boxBlur(PixelBuffer& buf, double blurX, double blurY, int passes, bool alphaOnly);

} // namespace rt

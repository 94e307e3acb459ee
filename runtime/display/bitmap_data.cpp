/*
 * Implements a pixel buffer on a cairo ARGB32 surface, open both to direct pixel access and to
 * cairo drawing. Pixels are stored premultiplied, while the pixel getters and setters speak
 * straight ARGB and convert at the edge. Direct access flushes the surface first, and changes end
 * in markDirty, which tells cairo, raises the version and invalidates the viewers. After dispose
 * the surface is gone and pixel operations raise an error. The functions at the end unpack script
 * arguments for the typed methods.
 */
#include "runtime/display/bitmap_data.h"

#include "runtime/display/display_object.h"
#include "runtime/display/geom_values.h"
#include "runtime/render/renderer.h"

#include <cmath>
#include <cstring>

namespace rt {

// Scales each colour channel by alpha with rounding: 0x80FF0000 becomes 0x80800000, since (255 *
// 128 + 127) / 255 is 128. At alpha 0 the colour is lost.
uint32_t premultiply(uint32_t argb) {
    uint32_t a = argb >> 24;
    if (a == 255) return argb;
    if (a == 0) return 0;
    auto mul = [a](uint32_t c) { return (c * a + 127) / 255; };
    return (a << 24) | (mul((argb >> 16) & 255) << 16) | (mul((argb >> 8) & 255) << 8) | mul(argb & 255);
}

// Reverses premultiply only approximately at low alpha: a channel of 100 at alpha 1 is stored as 0
// and reads back as 0. The cap at 255 covers channels larger than their alpha.
uint32_t unpremultiply(uint32_t p) {
    uint32_t a = p >> 24;
    if (a == 255) return p;
    if (a == 0) return 0;
    auto div = [a](uint32_t c) { return std::min<uint32_t>(255, (c * 255 + a / 2) / a); };
    return (a << 24) | (div((p >> 16) & 255) << 16) | (div((p >> 8) & 255) << 8) | div(p & 255);
}

BitmapData::BitmapData(int width, int height, bool transparent, uint32_t fillColor)
    : width_(width), height_(height), transparent_(transparent) {
    // Both the sides and the area are limited: 4096 by 4096 is 16777216 pixels, one too many,
    // although each side is allowed.
    if (width < 1 || height < 1 || width > 8191 || height > 8191 || int64_t(width) * height > 16777215)
        throw ArgumentError("Invalid BitmapData.", 2015);
    surface_.reset(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
    // Cairo reports a failed allocation through the status of the returned surface, not through a
    // null pointer.
    if (cairo_surface_status(surface_.get()) != CAIRO_STATUS_SUCCESS) {
        surface_.reset();
        throw ArgumentError("Invalid BitmapData.", 2015);
    }
    if (!transparent_) fillColor |= 0xFF000000;
    fillRect(rect(), fillColor);
}

// A missing width or height becomes 0, which the delegated constructor rejects. Transparency
// defaults to true and the fill to opaque white.
BitmapData::BitmapData(Args args)
    : BitmapData(args.size() > 0 ? args[0].toInt() : 0, args.size() > 1 ? args[1].toInt() : 0,
                 args.size() > 2 && !args[2].isUndefined() ? args[2].toBool() : true,
                 args.size() > 3 && !args[3].isUndefined() ? args[3].toUInt() : 0xFFFFFFFF) {}

BitmapData::~BitmapData() = default;

void BitmapData::requireLive() const {
    if (!surface_) throw ArgumentError("Invalid BitmapData.", 2015);
}

// Gives raw premultiplied pixels. Flush the surface before using them and call markDirty after
// writing, or cairo may work with stale contents.
uint32_t* BitmapData::data() const {
    requireLive();
    return reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(surface_.get()));
}
// Counted in pixels, not bytes: cairo's row length is divided by the 4 bytes of a pixel. Rows may
// be padded, so index with this and not with the width.
int BitmapData::stride() const {
    requireLive();
    return cairo_image_surface_get_stride(surface_.get()) / 4;
}

void BitmapData::markDirty() {
    if (surface_) cairo_surface_mark_dirty(surface_.get());
    ++version_;
    for (auto* v : viewers_)
        v->invalidateContent();
}

uint32_t BitmapData::getPixel32(int x, int y) const {
    requireLive();
    // Coordinates outside the buffer read as 0 and are not an error.
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
    cairo_surface_flush(surface_.get());
    return unpremultiply(data()[size_t(y) * size_t(stride()) + size_t(x)]);
}
uint32_t BitmapData::getPixel(int x, int y) const {
    return getPixel32(x, y) & 0xFFFFFF;
}

void BitmapData::setPixel32(int x, int y, uint32_t argb) {
    requireLive();
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    // Alpha is forced before premultiplying, so an opaque buffer stores the colour at full
    // strength.
    if (!transparent_) argb |= 0xFF000000;
    cairo_surface_flush(surface_.get());
    data()[size_t(y) * size_t(stride()) + size_t(x)] = premultiply(argb);
    markDirty();
}
void BitmapData::setPixel(int x, int y, uint32_t rgb) {
    requireLive();
    // Keeps the alpha already there. On a fully transparent pixel the new colour therefore
    // vanishes, because premultiplying with alpha 0 gives 0.
    uint32_t a = transparent_ ? getPixel32(x, y) & 0xFF000000 : 0xFF000000;
    setPixel32(x, y, a | (rgb & 0xFFFFFF));
}

namespace {
bool finiteRect(const RectF& r) {
    return std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.width) && std::isfinite(r.height);
}
// Whole pixels, kept far from the limits of int.
int pixelCoord(double v) {
    // The bound leaves room for the sums made while clipping. Callers must rule out NaN first, as
    // clamp does not remove it.
    return int(std::clamp(std::round(v), -1e8, 1e8));
}
} // namespace

void BitmapData::fillRect(const RectF& r, uint32_t argb) {
    requireLive();
    if (!finiteRect(r)) return;
    if (!transparent_) argb |= 0xFF000000;
    // Position and size are rounded separately: x 0.5 with width 1.5 becomes x 1 with width 2,
    // covering columns 1 and 2. The fill replaces pixels and does not blend.
    RectF c = RectF{std::round(r.x), std::round(r.y), std::round(r.width), std::round(r.height)}.intersected(
        rect());
    if (c.isEmpty()) return;
    cairo_surface_flush(surface_.get());
    uint32_t p = premultiply(argb);
    uint32_t* d = data();
    int s = stride();
    for (int y = int(c.y); y < int(c.bottom()); ++y)
        std::fill(d + size_t(y) * size_t(s) + size_t(c.x), d + size_t(y) * size_t(s) + size_t(c.right()), p);
    markDirty();
}

// Copies a rectangle without scaling. Without mergeAlpha the target pixels are replaced,
// transparency included; with it the source is laid over them.
void BitmapData::copyPixels(const BitmapData& src, const RectF& srcRect, PointF dest, bool mergeAlpha) {
    requireLive();
    src.requireLive();
    if (!finiteRect(srcRect) || !finiteRect({dest.x, dest.y, 0, 0})) return;
    int sx = pixelCoord(srcRect.x), sy = pixelCoord(srcRect.y);
    int w = pixelCoord(srcRect.width), h = pixelCoord(srcRect.height);
    int dx = pixelCoord(dest.x), dy = pixelCoord(dest.y);
    // Clip against both buffers.
    if (sx < 0) w += sx, dx -= sx, sx = 0;
    if (sy < 0) h += sy, dy -= sy, sy = 0;
    // A target that starts left of the buffer skips source columns: dx = -4, w = 10 and sx = 0
    // become dx = 0, w = 6 and sx = 4. The checks on sx and sy do the mirror image for the source.
    if (dx < 0) w += dx, sx -= dx, dx = 0;
    if (dy < 0) h += dy, sy -= dy, dy = 0;
    w = std::min({w, src.width_ - sx, width_ - dx});
    h = std::min({h, src.height_ - sy, height_ - dy});
    // Rectangles that miss either buffer end up with a zero or negative size here, before the size
    // is used to allocate rows.
    if (w <= 0 || h <= 0) return;
    cairo_surface_flush(src.surface_.get());
    cairo_surface_flush(surface_.get());
    // A copy of the source rows first, in case source and target are the same buffer.
    std::vector<uint32_t> rows(size_t(w) * size_t(h));
    const uint32_t* s = src.data();
    int ss = src.stride();
    for (int y = 0; y < h; ++y)
        std::memcpy(&rows[size_t(y) * size_t(w)], s + size_t(sy + y) * size_t(ss) + size_t(sx),
                    size_t(w) * 4);
    uint32_t* d = data();
    int ds = stride();
    for (int y = 0; y < h; ++y) {
        uint32_t* out = d + size_t(dy + y) * size_t(ds) + size_t(dx);
        const uint32_t* in = &rows[size_t(y) * size_t(w)];
        for (int x = 0; x < w; ++x) {
            uint32_t p = in[x];
            if (mergeAlpha) {
                // Source over destination, premultiplied.
                uint32_t ia = 255 - (p >> 24), q = out[x];
                // Blends one channel in place. 0x80800000 over opaque white has ia = 127, so red
                // is 128 + 127 = 255 and green 0 + 127 = 127, giving 0xFFFF7F7F.
                auto ch = [&](int sh) {
                    return std::min<uint32_t>(255, ((p >> sh) & 255) + (((q >> sh) & 255) * ia + 127) / 255)
                           << sh;
                };
                p = ch(24) | ch(16) | ch(8) | ch(0);
            }
            // An opaque target takes the straight colour at full alpha, so a half transparent red
            // turns solid red and a fully transparent pixel turns black.
            if (!transparent_) p = unpremultiply(p) | 0xFF000000;
            out[x] = p;
        }
    }
    markDirty();
}

void BitmapData::draw(const DisplayObject& source, const Affine& matrix, std::optional<RectF> clip,
                      bool smoothing) {
    requireLive();
    {
        // The enclosing block ends the cairo context before the pixels are touched directly below.
        CairoContext cr(cairo_create(surface_.get()));
        RectF area = rect();
        if (clip) area = area.intersected(*clip);
        // With nothing to draw inside the clip, rendering is skipped, though viewers are still
        // notified.
        if (!area.isEmpty()) {
            cairo_rectangle(cr.get(), area.x, area.y, area.width, area.height);
            cairo_clip(cr.get());
            // The source's own transform is not applied: the matrix places its local space.
            render::renderObject(source, cr.get(), matrix, 1.0, true);
        }
    }
    if (!transparent_) {
        // An opaque buffer stays opaque.
        uint32_t* d = data();
        int s = stride();
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x)
                d[size_t(y) * size_t(s) + size_t(x)] |= 0xFF000000;
    }
    markDirty();
}

void BitmapData::draw(const BitmapData& source, const Affine& matrix, std::optional<RectF> clip,
                      bool smoothing) {
    requireLive();
    source.requireLive();
    {
        CairoContext owned(cairo_create(surface_.get()));
        cairo_t* cr = owned.get();
        // The clip is set before the transform, so it is measured in this buffer's pixels and not
        // in the source's space.
        if (clip) {
            cairo_rectangle(cr, clip->x, clip->y, clip->width, clip->height);
            cairo_clip(cr);
        }
        cairo_matrix_t m = {matrix.a, matrix.b, matrix.c, matrix.d, matrix.tx, matrix.ty};
        cairo_transform(cr, &m);
        cairo_set_source_surface(cr, source.surface_.get(), 0, 0);
        cairo_pattern_set_filter(cairo_get_source(cr), smoothing ? CAIRO_FILTER_GOOD : CAIRO_FILTER_NEAREST);
        cairo_paint(cr);
    }
    markDirty();
}

// Finds the smallest box around the pixels whose masked value equals color, or differs from it
// when findColor is false. It scans from the top and the bottom for the outer rows, then checks
// the rows between only for a wider left or right edge.
RectF BitmapData::getColorBoundsRect(uint32_t mask, uint32_t color, bool findColor) const {
    requireLive();
    cairo_surface_flush(surface_.get());
    const uint32_t* d = data();
    int s = stride();
    // Bits outside the mask are cleared, as a masked pixel could never equal a color that still
    // had them.
    color &= mask;
    // Only the alpha channel asked: premultiplied alpha is the straight one.
    bool alphaOnly = (mask & 0x00FFFFFF) == 0;
    auto match = [&](uint32_t p) {
        uint32_t v = alphaOnly ? p : unpremultiply(p);
        return ((v & mask) == color) == findColor;
    };
    // Reports the first and last matching column of a row. The outputs are set only when it
    // returns true.
    auto rowHas = [&](int y, int& first, int& last) {
        const uint32_t* row = d + size_t(y) * size_t(s);
        int x = 0;
        while (x < width_ && !match(row[x]))
            ++x;
        if (x == width_) return false;
        first = x;
        int r = width_ - 1;
        // Stops at x at the latest, which is known to match, so a row with one match gives last
        // equal to first.
        while (r > x && !match(row[r]))
            --r;
        last = r;
        return true;
    };
    int top = -1, bottom = -1, left = width_, right = -1;
    for (int y = 0; y < height_; ++y) {
        int f, l;
        if (rowHas(y, f, l)) {
            top = y;
            left = f, right = l;
            break;
        }
    }
    if (top < 0) return {};
    // Row top is known to match, so this loop always sets bottom; with a single matching row the
    // two are equal.
    for (int y = height_ - 1; y >= top; --y) {
        int f, l;
        if (rowHas(y, f, l)) {
            bottom = y;
            left = std::min(left, f), right = std::max(right, l);
            break;
        }
    }
    // Rows between: only the parts outside [left, right] can widen the box.
    for (int y = top + 1; y < bottom; ++y) {
        const uint32_t* row = d + size_t(y) * size_t(s);
        for (int x = 0; x < left; ++x)
            if (match(row[x])) {
                left = x;
                break;
            }
        for (int x = width_ - 1; x > right; --x)
            if (match(row[x])) {
                right = x;
                break;
            }
    }
    // Both edges are inclusive, hence the + 1: columns 2 to 5 give a width of 4.
    return {double(left), double(top), double(right - left + 1), double(bottom - top + 1)};
}

// Frees the pixels at once, even while others still hold the object. Viewers stay registered and
// are told to refresh, after which a Bitmap finds the data disposed and draws nothing.
void BitmapData::dispose() {
    surface_.reset();
    width_ = height_ = 0;
    ++version_;
    for (auto* v : viewers_)
        v->invalidateContent();
}

std::shared_ptr<BitmapData> BitmapData::clone() const {
    requireLive();
    auto c = std::make_shared<BitmapData>(width_, height_, transparent_, 0);
    cairo_surface_flush(surface_.get());
    // Both surfaces have the same format and width and so the same stride, which lets the rows be
    // copied in one block, padding included.
    std::memcpy(c->data(), data(), size_t(cairo_image_surface_get_stride(surface_.get())) * size_t(height_));
    c->markDirty();
    return c;
}

// --- reflection ---

Value BitmapData::getColorBoundsRectValue(Args args) {
    auto arg = [&](size_t i) { return i < args.size() ? args[i] : Value(); };
    // Leaving out the third argument means findColor is true.
    return rectToValue(
        getColorBoundsRect(arg(0).toUInt(), arg(1).toUInt(), arg(2).isUndefined() || arg(2).toBool()));
}
void BitmapData::fillRectValue(Value r, uint32_t color) {
    fillRect(rectFromValue(r), color);
}
Value BitmapData::copyPixelsValue(Args args) {
    auto arg = [&](size_t i) { return i < args.size() ? args[i] : Value(); };
    auto src = arg(0).as<BitmapData>();
    // The cast gives null for a non-object as well as for an object of another class, so either
    // raises this error.
    if (!src) throw TypeError("Parameter sourceBitmapData must be non-null.", 2007);
    copyPixels(*src, rectFromValue(arg(1)), pointFromValue(arg(2)), arg(5).toBool());
    return {};
}
Value BitmapData::drawValue(Args args) {
    auto arg = [&](size_t i) { return i < args.size() ? args[i] : Value(); };
    // A missing or null matrix falls back to a default Affine, and a missing or null clip leaves
    // drawing unclipped.
    Affine m = arg(1).isNullish() ? Affine{} : matrixFromValue(arg(1));
    std::optional<RectF> clip;
    if (!arg(4).isNullish()) clip = rectFromValue(arg(4));
    if (auto obj = arg(0).as<DisplayObject>())
        draw(*obj, m, clip, arg(5).toBool());
    else if (auto bmp = arg(0).as<BitmapData>())
        draw(*bmp, m, clip, arg(5).toBool());
    else
        throw TypeError("Parameter source must be non-null.", 2007);
    return {};
}
Value BitmapData::rectValue() const {
    return rectToValue(rect());
}

VORNA_DEFINE_CLASS(BitmapData, "vorna.display.BitmapData") {
    cls.constructorWithArgs({"int", "int", "Boolean", "uint"}, 2)
        .accessor("width", &BitmapData::width)
        .accessor("height", &BitmapData::height)
        .accessor("transparent", &BitmapData::transparent)
        .accessor("rect", &BitmapData::rectValue)
        .method("getPixel", &BitmapData::getPixel)
        .method("getPixel32", &BitmapData::getPixel32)
        .method("setPixel", &BitmapData::setPixel)
        .method("setPixel32", &BitmapData::setPixel32)
        .method("fillRect", &BitmapData::fillRectValue)
        .methodWithArgs("copyPixels", &BitmapData::copyPixelsValue)
        .methodWithArgs("draw", &BitmapData::drawValue)
        .methodWithArgs("getColorBoundsRect", &BitmapData::getColorBoundsRectValue)
        .method("dispose", &BitmapData::dispose)
        .method("clone", &BitmapData::clone);
}

} // namespace rt

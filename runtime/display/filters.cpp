/*
 * Computes blur, glow, shadow, gradient glow and colour matrix effects in place on premultiplied
 * ARGB buffers. The glow and shadow kinds share one path: effectPlane turns the source alpha into
 * a shifted, blurred strength plane, then compose colours that plane and merges it with the
 * pixels. Blur works on the four channels directly, and the matrix goes pixel by pixel through
 * straight colour. Planes are packed to the buffer's width, while buffers are stepped by their
 * stride. The room reported by padding has to be in the buffer before apply runs, or the spread is
 * cut off at its edges.
 */
#include "runtime/display/filters.h"

#include "runtime/display/bitmap_data.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace rt {

namespace {
// Turns a blur width into a box radius: 4 gives 2, a window of 5 samples. The test is written as
// !(blur > 1) so that NaN also ends as 0, no blur; the cap limits the radius to 127.
int radiusOf(double blur) {
    if (!(blur > 1)) return 0;
    return int(std::min(blur, 255.0) / 2);
}
// Each quality step is one more box pass, which widens the spread; 0 leaves the plane unblurred.
int passesOf(int quality) {
    return std::clamp(quality, 0, 15);
}

// One box pass over `n` samples `step` apart, radius r, using `tmp` as scratch.
template <typename T> void boxLine(T* line, int n, int step, int r, std::vector<int>& tmp) {
    // The line is overwritten as the window moves, yet samples leaving the window are needed with
    // their old value, so they are read from this copy.
    tmp.resize(size_t(n));
    for (int i = 0; i < n; ++i)
        tmp[size_t(i)] = line[i * step];
    int window = 2 * r + 1;
    int sum = 0;
    // Samples outside the line are transparent.
    for (int i = 0; i <= r && i < n; ++i)
        sum += tmp[size_t(i)];
    for (int i = 0; i < n; ++i) {
        // The running sum makes the cost independent of the radius, and adding half the window
        // rounds to nearest. With r = 1, {90, 0, 0} becomes {30, 30, 0}: the divisor stays 3 at
        // the ends, so the share that would fall outside is lost.
        line[i * step] = T((sum + window / 2) / window);
        int add = i + r + 1, drop = i - r;
        if (add < n) sum += tmp[size_t(add)];
        if (drop >= 0) sum -= tmp[size_t(drop)];
    }
}

void blurPlane(std::vector<uint8_t>& a, int w, int h, double blurX, double blurY, int passes) {
    int rx = radiusOf(blurX), ry = radiusOf(blurY);
    std::vector<int> tmp;
    for (int p = 0; p < passes; ++p) {
        // Samples of a row lie one apart, those of a column one width apart; blurring both in turn
        // gives a two-dimensional box.
        if (rx > 0)
            for (int y = 0; y < h; ++y)
                boxLine(a.data() + size_t(y) * size_t(w), w, 1, rx, tmp);
        if (ry > 0)
            for (int x = 0; x < w; ++x)
                boxLine(a.data() + x, h, w, ry, tmp);
    }
}

std::vector<uint8_t> alphaPlane(const PixelBuffer& b) {
    std::vector<uint8_t> a(size_t(b.width) * size_t(b.height));
    for (int y = 0; y < b.height; ++y)
        for (int x = 0; x < b.width; ++x)
            a[size_t(y) * size_t(b.width) + size_t(x)] =
                uint8_t(b.data[size_t(y) * size_t(b.stride) + size_t(x)] >> 24);
    return a;
}

// Moves a plane by whole pixels, filling with zero.
std::vector<uint8_t> shifted(const std::vector<uint8_t>& a, int w, int h, int dx, int dy) {
    if (dx == 0 && dy == 0) return a;
    std::vector<uint8_t> out(a.size(), 0);
    for (int y = 0; y < h; ++y) {
        // The source is looked up backwards, so positive offsets move the picture right and down:
        // with dx = 3, column 3 takes column 0.
        int sy = y - dy;
        if (sy < 0 || sy >= h) continue;
        for (int x = 0; x < w; ++x) {
            int sx = x - dx;
            if (sx >= 0 && sx < w)
                out[size_t(y) * size_t(w) + size_t(x)] = a[size_t(sy) * size_t(w) + size_t(sx)];
        }
    }
    return out;
}

// Scaling all four channels alike keeps the pixel premultiplied. The 127 rounds to nearest, so k =
// 255 returns the pixel unchanged.
inline uint32_t scalePixel(uint32_t p, uint32_t k) { // k in 0..255
    auto ch = [&](int sh) { return ((((p >> sh) & 255) * k + 127) / 255) << sh; };
    return ch(24) | ch(16) | ch(8) | ch(0);
}
// Source-over for premultiplied pixels: top is added whole and below is weakened by top's alpha.
// The cap at 255 keeps a sum from carrying into the next channel.
inline uint32_t over(uint32_t top, uint32_t below) {
    uint32_t ia = 255 - (top >> 24);
    auto ch = [&](int sh) {
        return std::min<uint32_t>(255, ((top >> sh) & 255) + (((below >> sh) & 255) * ia + 127) / 255) << sh;
    };
    return ch(24) | ch(16) | ch(8) | ch(0);
}
// `a` must be at most 255, or its high bits are lost in the shift; the top byte of rgb is ignored.
inline uint32_t colorWithAlpha(uint32_t rgb, uint32_t a) {
    return premultiply((a << 24) | (rgb & 0xFFFFFF));
}

// The shared body of glow and drop shadow: the effect plane (alpha 0..255 with
// strength and alpha applied) in one colour, combined with the source.
void compose(PixelBuffer& b, const std::vector<uint8_t>& plane, const std::vector<uint32_t>* palette,
             uint32_t rgb, bool inner, bool knockout, bool hideObject, bool full = false) {
    for (int y = 0; y < b.height; ++y)
        for (int x = 0; x < b.width; ++x) {
            uint32_t& px = b.data[size_t(y) * size_t(b.stride) + size_t(x)];
            uint32_t sa = px >> 24;
            uint32_t g = plane[size_t(y) * size_t(b.width) + size_t(x)];
            uint32_t effect = palette ? (*palette)[g] : colorWithAlpha(rgb, g);
            // Full mode comes first and ignores inner and hideObject: the effect lies beneath the
            // object everywhere or, with knockout, only where the object is not.
            if (full) {
                px = knockout ? scalePixel(effect, 255) : over(px, effect);
                if (knockout) px = scalePixel(effect, 255 - sa);
                continue;
            }
            if (inner) {
                // Inside the source only.
                uint32_t e = scalePixel(effect, sa);
                px = knockout ? e : (hideObject ? e : over(e, px));
            } else if (hideObject) {
                px = effect;
            } else {
                // Under the object; a knockout keeps only what lies outside it.
                px = knockout ? scalePixel(effect, 255 - sa) : over(px, effect);
            }
        }
}

// The order matters: inverting before the blur lets an inner effect grow inward from the edge, and
// strength after it amplifies the blurred falloff. With strength 2 and alpha 1, blurred values 30
// and 200 become 60 and 255.
std::vector<uint8_t> effectPlane(const PixelBuffer& b, bool inner, double blurX, double blurY, int quality,
                                 double strength, double alpha, int dx, int dy) {
    std::vector<uint8_t> a = alphaPlane(b);
    if (inner)
        for (auto& v : a)
            v = uint8_t(255 - v);
    a = shifted(a, b.width, b.height, dx, dy);
    blurPlane(a, b.width, b.height, blurX, blurY, passesOf(quality));
    double k = std::max(0.0, strength) * std::clamp(alpha, 0.0, 1.0);
    for (auto& v : a)
        v = uint8_t(std::min(255.0, std::round(v * k)));
    return a;
}

// Each pass spreads by the radius, so the reach is radius times passes, plus one spare pixel; the
// offset adds room only on the side it points to. Blur 4, quality 1, distance 4 and angle 45 give
// a reach of 3 and offsets of 3: 3 pixels left and top, 6 right and bottom.
void padFor(double blurX, double blurY, int quality, double distance, double angle, int& l, int& t, int& r,
            int& b) {
    int px = radiusOf(blurX) * passesOf(quality) + 1, py = radiusOf(blurY) * passesOf(quality) + 1;
    double rad = angle * std::numbers::pi / 180;
    int dx = int(std::round(distance * std::cos(rad))), dy = int(std::round(distance * std::sin(rad)));
    l = px + std::max(0, -dx), r = px + std::max(0, dx);
    t = py + std::max(0, -dy), b = py + std::max(0, dy);
}
} // namespace

// `passes` is used as given; BlurFilter limits it through passesOf beforehand. With alphaOnly the
// colour bytes stay as they were.
void boxBlur(PixelBuffer& b, double blurX, double blurY, int passes, bool alphaOnly) {
    if (alphaOnly) {
        auto a = alphaPlane(b);
        blurPlane(a, b.width, b.height, blurX, blurY, passes);
        for (int y = 0; y < b.height; ++y)
            for (int x = 0; x < b.width; ++x) {
                uint32_t& p = b.data[size_t(y) * size_t(b.stride) + size_t(x)];
                p = (uint32_t(a[size_t(y) * size_t(b.width) + size_t(x)]) << 24) | (p & 0xFFFFFF);
            }
        return;
    }
    // Premultiplied channels blur independently and stay consistent.
    std::vector<uint8_t> ch[4];
    for (int c = 0; c < 4; ++c) {
        ch[c].resize(size_t(b.width) * size_t(b.height));
        for (int y = 0; y < b.height; ++y)
            for (int x = 0; x < b.width; ++x)
                ch[c][size_t(y) * size_t(b.width) + size_t(x)] =
                    uint8_t(b.data[size_t(y) * size_t(b.stride) + size_t(x)] >> (8 * c));
        blurPlane(ch[c], b.width, b.height, blurX, blurY, passes);
    }
    for (int y = 0; y < b.height; ++y)
        for (int x = 0; x < b.width; ++x) {
            size_t i = size_t(y) * size_t(b.width) + size_t(x);
            // A premultiplied channel may not exceed its alpha; the cap enforces that even where a
            // source pixel broke it.
            uint32_t a = ch[3][i];
            auto cl = [&](int c) { return std::min<uint32_t>(ch[c][i], a); };
            b.data[size_t(y) * size_t(b.stride) + size_t(x)] =
                (a << 24) | (cl(2) << 16) | (cl(1) << 8) | cl(0);
        }
}

namespace {
// Scripted constructors: a missing argument takes the default, an empty one reads as 0.
struct ArgReader {
    Args args;
    // An argument passed as undefined counts as missing too, so a script can skip one in the
    // middle and still set a later one.
    double num(size_t i, double d) const {
        return i < args.size() && !args[i].isUndefined() ? args[i].toNumber() : d;
    }
    int integer(size_t i, int d) const {
        return i < args.size() && !args[i].isUndefined() ? args[i].toInt() : d;
    }
    uint32_t color(size_t i, uint32_t d) const {
        return i < args.size() && !args[i].isUndefined() ? args[i].toUInt() & 0xFFFFFF : d;
    }
    bool flag(size_t i, bool d) const {
        return i < args.size() && !args[i].isUndefined() ? args[i].toBool() : d;
    }
};
// NaN or infinity in a distance would later be converted to int, which is undefined in C++; the
// constructors store 0 instead.
double finite(double v) {
    return std::isfinite(v) ? v : 0;
}
} // namespace

// The indexes are the scripted argument order and have to agree with the type list registered for
// the class; the same holds for the glow and shadow constructors.
BlurFilter::BlurFilter(Args args) {
    ArgReader a{args};
    blurX = finite(a.num(0, 4)), blurY = finite(a.num(1, 4)), quality = a.integer(2, 1);
}
GlowFilter::GlowFilter(Args args) {
    ArgReader a{args};
    color = a.color(0, 0xFF0000), alpha = finite(a.num(1, 1)), blurX = finite(a.num(2, 6)),
    blurY = finite(a.num(3, 6)), strength = finite(a.num(4, 2)), quality = a.integer(5, 1);
    inner = a.flag(6, false), knockout = a.flag(7, false);
}
DropShadowFilter::DropShadowFilter(Args args) {
    ArgReader a{args};
    distance = finite(a.num(0, 4)), angle = finite(a.num(1, 45)), color = a.color(2, 0),
    alpha = finite(a.num(3, 1));
    blurX = finite(a.num(4, 4)), blurY = finite(a.num(5, 4)), strength = finite(a.num(6, 1)),
    quality = a.integer(7, 1);
    inner = a.flag(8, false), knockout = a.flag(9, false), hideObject = a.flag(10, false);
}

void BlurFilter::padding(int& l, int& t, int& r, int& b) const {
    padFor(blurX, blurY, quality, 0, 0, l, t, r, b);
}
void BlurFilter::apply(PixelBuffer& buf) const {
    boxBlur(buf, blurX, blurY, passesOf(quality), false);
}

void GlowFilter::padding(int& l, int& t, int& r, int& b) const {
    // Inner effects need the transparent surroundings too: they blur the inverted alpha.
    padFor(blurX, blurY, quality, 0, 0, l, t, r, b);
}
void GlowFilter::apply(PixelBuffer& buf) const {
    auto plane = effectPlane(buf, inner, blurX, blurY, quality, strength, alpha, 0, 0);
    compose(buf, plane, nullptr, color, inner, knockout, false);
}

// The settings are listed by hand: a new field has to be added here, or the target keeps its old
// value.
void DropShadowFilter::copyFrom(const DropShadowFilter& o) {
    distance = o.distance, angle = o.angle, color = o.color, alpha = o.alpha, blurX = o.blurX,
    blurY = o.blurY;
    strength = o.strength, quality = o.quality, inner = o.inner, knockout = o.knockout,
    hideObject = o.hideObject;
}
void DropShadowFilter::padding(int& l, int& t, int& r, int& b) const {
    // Inner effects need the transparent surroundings too: they blur the inverted alpha.
    padFor(blurX, blurY, quality, distance, angle, l, t, r, b);
}
void DropShadowFilter::apply(PixelBuffer& buf) const {
    // As y grows downward, 45 degrees points right and down. The rounding matches padFor; change
    // both together, or the padding no longer fits the shift.
    double rad = angle * std::numbers::pi / 180;
    int dx = int(std::round(distance * std::cos(rad))), dy = int(std::round(distance * std::sin(rad)));
    auto plane = effectPlane(buf, inner, blurX, blurY, quality, strength, alpha, dx, dy);
    compose(buf, plane, nullptr, color, inner, knockout, hideObject);
}

GradientGlowFilter::GradientGlowFilter(double distance, double angle, ArrayPtr c, ArrayPtr a, ArrayPtr r,
                                       double blurX, double blurY, double strength, int quality,
                                       std::string type, bool knockout)
    : distance(distance), angle(angle), blurX(blurX), blurY(blurY), strength(strength), quality(quality),
      type(type.empty() ? "inner" : std::move(type)), knockout(knockout) {
    // The setters apply the same masking and clamping as a later write. A null array becomes an
    // undefined value, which leaves the list empty.
    setColorsValue(c ? Value(c) : Value());
    setAlphasValue(a ? Value(a) : Value());
    setRatiosValue(r ? Value(r) : Value());
}
void GradientGlowFilter::copyFrom(const GradientGlowFilter& o) {
    distance = o.distance, angle = o.angle, colors = o.colors, alphas = o.alphas, ratios = o.ratios;
    blurX = o.blurX, blurY = o.blurY, strength = o.strength, quality = o.quality, type = o.type,
    knockout = o.knockout;
}
void GradientGlowFilter::padding(int& l, int& t, int& r, int& b) const {
    padFor(blurX, blurY, quality, distance, angle, l, t, r, b);
}
void GradientGlowFilter::apply(PixelBuffer& buf) const {
    // The palette maps the effect strength (0..255) to a premultiplied colour along the gradient.
    std::vector<uint32_t> palette(256, 0);
    // The shortest list sets the number of stops and surplus entries are ignored; with no stops
    // the palette stays fully transparent.
    size_t n = std::min({colors.size(), alphas.size(), ratios.size()});
    if (n > 0)
        for (int i = 0; i < 256; ++i) {
            // Finds the stop to blend from by walking up while the next ratio is not above i. This
            // relies on ascending ratios; nothing sorts them.
            size_t k = 0;
            while (k + 1 < n && ratios[k + 1] <= i)
                ++k;
            uint32_t c;
            double al;
            // Strengths up to the first ratio take the first stop, and those from the last ratio
            // on take the last one.
            if (i <= ratios[0] || k + 1 >= n) {
                size_t j = i <= ratios[0] ? 0 : n - 1;
                c = colors[j], al = alphas[j];
            } else {
                // With ratios 0 and 128, i = 64 gives t = 0.5, so colour and alpha are halfway
                // between the stops. Colours are mixed straight and premultiplied only afterwards.
                double t = double(i - ratios[k]) / std::max(1, ratios[k + 1] - ratios[k]);
                auto mix = [&](int sh) {
                    return uint32_t(
                        std::round(((colors[k] >> sh) & 255) * (1 - t) + ((colors[k + 1] >> sh) & 255) * t));
                };
                c = (mix(16) << 16) | (mix(8) << 8) | mix(0);
                al = alphas[k] * (1 - t) + alphas[k + 1] * t;
            }
            palette[size_t(i)] = colorWithAlpha(c, uint32_t(std::round(std::clamp(al, 0.0, 1.0) * 255)));
        }
    double rad = angle * std::numbers::pi / 180;
    int dx = int(std::round(distance * std::cos(rad))), dy = int(std::round(distance * std::sin(rad)));
    // Any type other than inner or full acts as an outer glow. Alpha is passed as 1 because the
    // palette already holds each stop's alpha, and colour 0 goes unused for the same reason.
    bool inner = type == "inner";
    auto plane = effectPlane(buf, inner, blurX, blurY, quality, strength, 1, dx, dy);
    compose(buf, plane, &palette, 0, inner, knockout, false, type == "full");
}

namespace {
Value numbersToValue(const auto& v) {
    ValueArray out;
    for (auto x : v)
        out.push_back(Value(double(x)));
    return Value::array(std::move(out));
}
} // namespace
// Builds a fresh array, so changing an entry in it leaves the filter as it was until the array is
// written back.
Value GradientGlowFilter::colorsValue() const {
    ValueArray out;
    for (auto x : colors)
        out.push_back(Value(unsigned(x)));
    return Value::array(std::move(out));
}
// A value that is not an array just empties the list, which turns the gradient transparent.
void GradientGlowFilter::setColorsValue(Value v) {
    colors.clear();
    if (auto a = v.arrayValue())
        for (auto& x : *a)
            colors.push_back(x.toUInt() & 0xFFFFFF);
}
Value GradientGlowFilter::alphasValue() const {
    return numbersToValue(alphas);
}
void GradientGlowFilter::setAlphasValue(Value v) {
    alphas.clear();
    if (auto a = v.arrayValue())
        for (auto& x : *a)
            alphas.push_back(x.toNumber());
}
Value GradientGlowFilter::ratiosValue() const {
    return numbersToValue(ratios);
}
// Clamped to the range of palette indexes: 300 is kept as 255 and -5 as 0.
void GradientGlowFilter::setRatiosValue(Value v) {
    ratios.clear();
    if (auto a = v.arrayValue())
        for (auto& x : *a)
            ratios.push_back(std::clamp(x.toInt(), 0, 255));
}

ColorMatrixFilter::ColorMatrixFilter(ArrayPtr m) {
    if (m)
        for (auto& x : *m)
            matrix.push_back(x.toNumber());
    normalise();
}
// The constructor and the setter both end here, as apply reads 20 entries without checking. Any
// other length is replaced whole by the identity, which keeps colours as they are.
void ColorMatrixFilter::normalise() {
    static const double identity[20] = {1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0};
    if (matrix.size() != 20) matrix.assign(identity, identity + 20);
    for (auto& x : matrix)
        if (!std::isfinite(x)) x = 0;
}
void ColorMatrixFilter::apply(PixelBuffer& b) const {
    const double* m = matrix.data();
    for (int y = 0; y < b.height; ++y)
        for (int x = 0; x < b.width; ++x) {
            uint32_t& px = b.data[size_t(y) * size_t(b.stride) + size_t(x)];
            uint32_t s = unpremultiply(px);
            double R = (s >> 16) & 255, G = (s >> 8) & 255, B = s & 255, A = s >> 24;
            // `i` is where a row of five starts: 0 red, 5 green, 10 blue, 15 alpha; the fifth
            // entry is a constant on the 0..255 scale. The row {-1, 0, 0, 0, 255} inverts red,
            // turning 200 into 55. Clamping precedes the cast because converting a negative double
            // to unsigned is undefined.
            auto row = [&](int i) {
                double v = m[i] * R + m[i + 1] * G + m[i + 2] * B + m[i + 3] * A + m[i + 4];
                return uint32_t(std::clamp(std::round(v), 0.0, 255.0));
            };
            px = premultiply((row(15) << 24) | (row(0) << 16) | (row(5) << 8) | row(10));
        }
}
Value ColorMatrixFilter::matrixValue() const {
    return numbersToValue(matrix);
}
void ColorMatrixFilter::setMatrixValue(Value v) {
    matrix.clear();
    if (auto a = v.arrayValue())
        for (auto& x : *a)
            matrix.push_back(x.toNumber());
    normalise();
}

VORNA_DEFINE_CLASS(BitmapFilter, "vorna.filters.BitmapFilter") {
    cls.method("clone", &BitmapFilter::clone);
}
VORNA_DEFINE_CLASS(BlurFilter, "vorna.filters.BlurFilter") {
    cls.constructorWithArgs({"Number", "Number", "int"})
        .variable("blurX", &BlurFilter::blurX)
        .variable("blurY", &BlurFilter::blurY)
        .variable("quality", &BlurFilter::quality);
}
VORNA_DEFINE_CLASS(GlowFilter, "vorna.filters.GlowFilter") {
    cls.constructorWithArgs({"uint", "Number", "Number", "Number", "Number", "int", "Boolean", "Boolean"})
        .variable("color", &GlowFilter::color)
        .variable("alpha", &GlowFilter::alpha)
        .variable("blurX", &GlowFilter::blurX)
        .variable("blurY", &GlowFilter::blurY)
        .variable("strength", &GlowFilter::strength)
        .variable("quality", &GlowFilter::quality)
        .variable("inner", &GlowFilter::inner)
        .variable("knockout", &GlowFilter::knockout);
}
VORNA_DEFINE_CLASS(DropShadowFilter, "vorna.filters.DropShadowFilter") {
    cls.constructorWithArgs({"Number", "Number", "uint", "Number", "Number", "Number", "Number", "int",
                             "Boolean", "Boolean", "Boolean"})
        .variable("distance", &DropShadowFilter::distance)
        .variable("angle", &DropShadowFilter::angle)
        .variable("color", &DropShadowFilter::color)
        .variable("alpha", &DropShadowFilter::alpha)
        .variable("blurX", &DropShadowFilter::blurX)
        .variable("blurY", &DropShadowFilter::blurY)
        .variable("strength", &DropShadowFilter::strength)
        .variable("quality", &DropShadowFilter::quality)
        .variable("inner", &DropShadowFilter::inner)
        .variable("knockout", &DropShadowFilter::knockout)
        .variable("hideObject", &DropShadowFilter::hideObject);
}
// The three lists go through accessors, so a write from a script is converted, masked and clamped.
VORNA_DEFINE_CLASS(GradientGlowFilter, "vorna.filters.GradientGlowFilter") {
    cls.constructor<double, double, ArrayPtr, ArrayPtr, ArrayPtr, double, double, double, int, std::string,
                    bool>()
        .variable("distance", &GradientGlowFilter::distance)
        .variable("angle", &GradientGlowFilter::angle)
        .accessor("colors", &GradientGlowFilter::colorsValue, &GradientGlowFilter::setColorsValue)
        .accessor("alphas", &GradientGlowFilter::alphasValue, &GradientGlowFilter::setAlphasValue)
        .accessor("ratios", &GradientGlowFilter::ratiosValue, &GradientGlowFilter::setRatiosValue)
        .variable("blurX", &GradientGlowFilter::blurX)
        .variable("blurY", &GradientGlowFilter::blurY)
        .variable("strength", &GradientGlowFilter::strength)
        .variable("quality", &GradientGlowFilter::quality)
        .variable("type", &GradientGlowFilter::type)
        .variable("knockout", &GradientGlowFilter::knockout);
}
// An accessor, so that a written matrix also passes through normalise.
VORNA_DEFINE_CLASS(ColorMatrixFilter, "vorna.filters.ColorMatrixFilter") {
    cls.constructor<ArrayPtr>().accessor("matrix", &ColorMatrixFilter::matrixValue,
                                         &ColorMatrixFilter::setMatrixValue);
}

} // namespace rt

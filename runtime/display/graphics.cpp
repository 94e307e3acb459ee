/*
 * Records drawing calls as a list of ops and answers bounds, hit tests and rendering from a
 * compiled form of that list. Recording calls end in push, which cleans the numbers, appends the
 * op and calls changed to drop the compiled form and tell the owner. The compiled form is rebuilt
 * at the next query, so the const readers do write caches: compiled_ and the gradient pattern kept
 * in each item. The Value wrappers near the end unpack script arguments, fill in defaults and then
 * use the same recording calls.
 */
#include "runtime/display/graphics.h"

#include "runtime/display/bitmap_data.h"
#include "runtime/display/display_object.h"
#include "runtime/display/geom_values.h"
#include "runtime/display/graphics_compiler.h"

#include <algorithm>
#include <cmath>

namespace rt {

namespace {
// Cairo wants channels from 0 to 1, so 0xFF8000 becomes 1, 128/255 (about 0.502) and 0.
void setRgba(cairo_t* cr, uint32_t rgb, double a) {
    cairo_set_source_rgba(cr, ((rgb >> 16) & 255) / 255.0, ((rgb >> 8) & 255) / 255.0, (rgb & 255) / 255.0,
                          a);
}

// The gradient's own space runs from -819.2 to 819.2 along x; its matrix places that in
// the shape's space.
constexpr double kGradientHalf = 819.2;

// The drawing's alpha is multiplied into every colour stop, so the result fits one alpha only;
// setSource remembers which one.
CairoPattern makeGradient(const GradientSpec& g, double alpha) {
    Affine inv = g.matrix.inverted();
    // A linear gradient's position is an affine function of the point, so its end points
    // can be placed in the shape's space directly: the pattern keeps an identity matrix,
    // which spares the per-pixel transform when it is drawn.
    const double rx = inv.a, ry = inv.c, len2 = rx * rx + ry * ry;
    // inverted() turns a singular matrix into zero coefficients, which makes len2 0. Such
    // gradients, and radial ones, must avoid the divisions by len2 below and take the pattern
    // matrix route instead.
    const bool direct = !g.radial && len2 > 0 && std::isfinite(len2) && std::isfinite(inv.tx);
    CairoPattern p;
    if (g.radial) {
        // The start circle has radius 0 and sits at the focal point on the x axis: a ratio of 0.5
        // puts it at 409.6. The clamp keeps it within the outer circle.
        p.reset(cairo_pattern_create_radial(kGradientHalf * std::clamp(g.focalPointRatio, -1.0, 1.0), 0, 0, 0, 0,
                                            kGradientHalf));
    } else if (direct) {
        // The point k * (rx, ry) has gradient position k * len2 + inv.tx; solving for -819.2 gives
        // k, and adding span reaches 819.2. With a matrix that scales by 0.5 and shifts x by 100,
        // rx is 2, len2 is 4 and inv.tx is -200, so k is -154.8 and the line runs from x = -309.6
        // to 509.6.
        const double k = -(inv.tx + kGradientHalf) / len2, span = 2 * kGradientHalf / len2;
        const double x0 = rx * k, y0 = ry * k;
        p.reset(cairo_pattern_create_linear(x0, y0, x0 + rx * span, y0 + ry * span));
    } else {
        p.reset(cairo_pattern_create_linear(-kGradientHalf, 0, kGradientHalf, 0));
    }
    // The shortest of the three lists sets the number of stops; surplus entries in the others are
    // ignored.
    size_t n = std::min({g.colors.size(), g.alphas.size(), g.ratios.size()});
    for (size_t i = 0; i < n; ++i) {
        uint32_t c = g.colors[i];
        cairo_pattern_add_color_stop_rgba(p.get(), std::clamp(g.ratios[i], 0, 255) / 255.0,
                                          ((c >> 16) & 255) / 255.0, ((c >> 8) & 255) / 255.0,
                                          (c & 255) / 255.0, std::clamp(g.alphas[i], 0.0, 1.0) * alpha);
    }
    cairo_pattern_set_extend(p.get(), g.spreadMethod == "reflect"  ? CAIRO_EXTEND_REFLECT
                                      : g.spreadMethod == "repeat" ? CAIRO_EXTEND_REPEAT
                                                                   : CAIRO_EXTEND_PAD);
    // Cairo's pattern matrix maps user space to pattern space, hence the inverse. The direct case
    // has the matrix worked into its end points already, so setting it there would apply it twice.
    if (!direct) {
        cairo_matrix_t m = {inv.a, inv.b, inv.c, inv.d, inv.tx, inv.ty};
        cairo_pattern_set_matrix(p.get(), &m);
    }
    return p;
}

// The caller must have checked that the bitmap exists and is not disposed, as setSource does.
// Without repeat, the edge pixels extend outwards instead of turning transparent.
CairoPattern makeBitmapPattern(const Graphics::Paint& paint) {
    CairoPattern p(cairo_pattern_create_for_surface(paint.bitmap->surface()));
    Affine inv = paint.bitmapMatrix.inverted();
    cairo_matrix_t m = {inv.a, inv.b, inv.c, inv.d, inv.tx, inv.ty};
    cairo_pattern_set_matrix(p.get(), &m);
    cairo_pattern_set_extend(p.get(), paint.repeat ? CAIRO_EXTEND_REPEAT : CAIRO_EXTEND_PAD);
    cairo_pattern_set_filter(p.get(), paint.smooth ? CAIRO_FILTER_GOOD : CAIRO_FILTER_NEAREST);
    return p;
}
} // namespace

Affine gradientBox(double width, double height, double rotation, double tx, double ty) {
    Matrix m;
    m.createGradientBox(width, height, rotation, tx, ty);
    return m;
}

Graphics::Graphics(DisplayObject* owner) : owner_(owner) {}
Graphics::~Graphics() = default;

// The compiled form goes first, so an owner that asks for bounds while being notified gets them
// from the new ops.
void Graphics::changed() {
    compiled_.reset();
    if (owner_) owner_->invalidateContent();
}

// Slot 0 of a Line op is skipped because a NaN thickness there means "no line"; setLineStyle deals
// with its range. Values beyond 1e7 become 0 and are not clamped: 2e7 turns into 0.
void Graphics::push(Op op) {
    // Coordinates from scripts may be anything; non-finite ones would poison the path.
    for (size_t i = (op.kind == Op::Line ? 1 : 0); i < 6; ++i)
        if (!std::isfinite(op.v[i]) || std::abs(op.v[i]) > 1e7) op.v[i] = 0;
    ops_.push_back(std::move(op));
    changed();
}

void Graphics::clear() {
    ops_.clear();
    changed();
}

// The NaN test has to come before the clamp: clamp passes NaN through, and push would then turn it
// into 0, making the fill invisible.
void Graphics::beginFill(uint32_t color, double alpha) {
    Op o(Op::Fill);
    o.color = color & 0xFFFFFF;
    o.v[0] = std::isnan(alpha) ? 1 : std::clamp(alpha, 0.0, 1.0);
    push(std::move(o));
}

// The spec is copied, so later changes by the caller don't reach the recording. Compiled paints
// share this one copy.
void Graphics::beginGradientFill(const GradientSpec& g) {
    Op o(Op::GradientFill);
    o.gradient = std::make_shared<GradientSpec>(g);
    push(std::move(o));
}

// The bitmap is shared and not copied, so it can be disposed of after recording; beginFill in the
// compiler and setSource both test for that.
void Graphics::beginBitmapFill(std::shared_ptr<BitmapData> bmp, std::optional<Affine> matrix, bool repeat,
                               bool smooth) {
    Op o(Op::BitmapFill);
    o.bitmap = std::move(bmp);
    o.matrix = matrix.value_or(Affine{});
    o.flag = repeat;
    o.flag2 = smooth;
    push(std::move(o));
}

void Graphics::endFill() {
    push(Op(Op::EndFill));
}

// A non-finite miter limit becomes 0 in push and is then raised to 1 by the compiler's clamp.
void Graphics::lineStyle(double thickness, uint32_t color, double alpha, bool pixelHinting,
                         std::string scaleMode, std::string caps, std::string joints, double miterLimit) {
    Op o(Op::Line);
    o.v[0] = thickness;
    o.color = color & 0xFFFFFF;
    o.v[1] = std::isnan(alpha) ? 1 : std::clamp(alpha, 0.0, 1.0);
    o.v[2] = miterLimit;
    o.flag = pixelHinting;
    o.caps = std::move(caps);
    o.joints = std::move(joints);
    push(std::move(o));
}

void Graphics::lineGradientStyle(const GradientSpec& g) {
    Op o(Op::LineGradient);
    o.gradient = std::make_shared<GradientSpec>(g);
    push(std::move(o));
}

void Graphics::moveTo(double x, double y) {
    Op o(Op::Move);
    o.v[0] = x, o.v[1] = y;
    push(std::move(o));
}
void Graphics::lineTo(double x, double y) {
    Op o(Op::LineTo);
    o.v[0] = x, o.v[1] = y;
    push(std::move(o));
}
void Graphics::curveTo(double cx, double cy, double ax, double ay) {
    Op o(Op::Curve);
    o.v[0] = cx, o.v[1] = cy, o.v[2] = ax, o.v[3] = ay;
    push(std::move(o));
}
void Graphics::cubicCurveTo(double c1x, double c1y, double c2x, double c2y, double ax, double ay) {
    Op o(Op::Cubic);
    o.v[0] = c1x, o.v[1] = c1y, o.v[2] = c2x, o.v[3] = c2y, o.v[4] = ax, o.v[5] = ay;
    push(std::move(o));
}
void Graphics::drawRect(double x, double y, double w, double h) {
    Op o(Op::Rect);
    o.v[0] = x, o.v[1] = y, o.v[2] = w, o.v[3] = h;
    push(std::move(o));
}
// NaN for eh must be resolved here, since push would make it 0 and the corners would come out
// square.
void Graphics::drawRoundRect(double x, double y, double w, double h, double ew, double eh) {
    Op o(Op::RoundRect);
    o.v[0] = x, o.v[1] = y, o.v[2] = w, o.v[3] = h, o.v[4] = ew, o.v[5] = std::isnan(eh) ? ew : eh;
    push(std::move(o));
}
void Graphics::drawCircle(double x, double y, double r) {
    drawEllipse(x - r, y - r, 2 * r, 2 * r);
}
void Graphics::drawEllipse(double x, double y, double w, double h) {
    Op o(Op::Ellipse);
    o.v[0] = x, o.v[1] = y, o.v[2] = w, o.v[3] = h;
    push(std::move(o));
}

// Compiles at the first query after a change, so a long run of drawing calls costs one compile.
// The reference is valid only until the next changed().
const Graphics::Compiled& Graphics::compiled() const {
    if (!compiled_) compiled_ = Compiler(graphicsScratch()).run(ops_);
    return *compiled_;
}

RectF Graphics::bounds(bool includeStrokes) const {
    if (ops_.empty()) return {};
    auto& c = compiled();
    if (!includeStrokes) {
        // Without strokes, a stroked-only drawing still reports its path's extents.
        if (!c.fillBounds.isEmpty()) return c.fillBounds;
        RectF r;
        for (auto& it : c.items) {
            // Stroke extents were grown by this same half width in flushStroke, and this takes it
            // off again. With a half width of 5, a stroked 100 by 50 rectangle at the origin has
            // extents -5, -5, 110, 60 and returns to 0, 0, 100, 50.
            double half = it.line.halfWidth();
            r = r.united(it.extents.inflated(-half, -half));
        }
        return r;
    }
    return c.strokeBounds;
}

// Works from coarse to exact: the whole drawing's box, then each item's extents, then Cairo's own
// test on the path. Paint is not consulted, so a fill with alpha 0 still counts as a hit.
bool Graphics::hitTest(PointF p, bool includeStrokes) const {
    if (ops_.empty()) return false;
    auto& c = compiled();
    if (!c.strokeBounds.contains(p.x, p.y) && !c.strokeBounds.inflated(1, 1).contains(p.x, p.y)) return false;
    // This context is shared by its thread, so matrix, path, fill rule and line settings are set
    // here and never assumed.
    cairo_t* cr = graphicsScratch();
    cairo_identity_matrix(cr);
    for (auto& it : c.items) {
        if (!it.extents.inflated(0.5, 0.5).contains(p.x, p.y)) continue;
        if (it.stroke && !includeStrokes) continue;
        cairo_new_path(cr);
        cairo_append_path(cr, it.path.get());
        if (it.stroke) {
            // No device scale is known here, so a hairline is tested as one local unit wide.
            cairo_set_line_width(cr, it.line.hairline ? 1 : it.line.width);
            cairo_set_line_cap(cr, it.line.cap);
            cairo_set_line_join(cr, it.line.join);
            if (cairo_in_stroke(cr, p.x, p.y)) return true;
        } else {
            cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
            if (cairo_in_fill(cr, p.x, p.y)) return true;
        }
    }
    return false;
}

// Sets the item's paint as cr's source. A bitmap fill under alpha is painted
// here through a clip; returns false when nothing is left to fill or stroke.
bool Graphics::setSource(cairo_t* cr, const Item& it, double alpha) const {
    const Paint& paint = it.paint;
    if (paint.gradient) {
        // The pattern is rebuilt only when alpha differs from the last draw, so repeated drawing
        // at a steady alpha reuses it.
        if (!it.pattern || it.patternAlpha != alpha) {
            it.pattern = makeGradient(*paint.gradient, alpha);
            it.patternAlpha = alpha;
        }
        cairo_set_source(cr, it.pattern.get());
        return true;
    }
    if (paint.bitmap) {
        // The check at compile time is not enough, because the bitmap may have been disposed of
        // since.
        if (paint.bitmap->disposed()) return false;
        cairo_set_source(cr, makeBitmapPattern(paint).get());
        if (alpha >= 1) return true;
        // The item's path must already be current on cr, since the clip consumes it; save and
        // restore confine the clip to this item. Only fills carry a bitmap, so an even-odd clip
        // covers the case.
        cairo_save(cr);
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
        cairo_clip(cr);
        cairo_paint_with_alpha(cr, alpha);
        cairo_restore(cr);
        return false;
    }
    setRgba(cr, paint.color, paint.alpha * alpha);
    return true;
}

void Graphics::render(cairo_t* cr, double alpha) const {
    if (ops_.empty()) return;
    auto& c = compiled();
    for (auto& it : c.items) {
        // The path goes in before setSource, which may clip to it. The items are already in paint
        // order, so they are drawn as listed.
        cairo_new_path(cr);
        cairo_append_path(cr, it.path.get());
        if (!setSource(cr, it, alpha)) continue;
        if (!it.stroke) {
            cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
            cairo_fill(cr);
            continue;
        }
        if (it.line.hairline) {
            // A hairline stays one device pixel wide whatever the scale.
            double ux = 1, uy = 1;
            // Converts one device pixel to user units: at a scale of 4 both distances are 0.25,
            // and a width of 0.25 draws one pixel wide.
            cairo_device_to_user_distance(cr, &ux, &uy);
            cairo_set_line_width(cr, std::max(std::abs(ux), std::abs(uy)));
        } else {
            cairo_set_line_width(cr, it.line.width);
        }
        cairo_set_line_cap(cr, it.line.cap);
        cairo_set_line_join(cr, it.line.join);
        cairo_set_miter_limit(cr, it.line.miter);
        cairo_stroke(cr);
    }
}

// --- reflection ---

namespace {
// From at onwards the arguments are type, colours, alphas, ratios, matrix, spread method, one slot
// that is not read, and focal ratio. Any type other than "radial" gives a linear gradient, and
// nullish optional arguments keep the GradientSpec defaults.
GradientSpec gradientFromArgs(Args args, size_t at) {
    auto arg = [&](size_t i) { return i < args.size() ? args[i] : Value(); };
    GradientSpec g;
    g.radial = arg(at).toString() == "radial";
    if (auto a = arg(at + 1).arrayValue())
        for (auto& v : *a)
            g.colors.push_back(v.toUInt() & 0xFFFFFF);
    if (auto a = arg(at + 2).arrayValue())
        for (auto& v : *a)
            g.alphas.push_back(v.toNumber());
    if (auto a = arg(at + 3).arrayValue())
        for (auto& v : *a)
            g.ratios.push_back(v.toInt());
    if (!arg(at + 4).isNullish()) g.matrix = matrixFromValue(arg(at + 4));
    if (!arg(at + 5).isNullish()) g.spreadMethod = arg(at + 5).toString();
    if (!arg(at + 7).isNullish()) g.focalPointRatio = arg(at + 7).toNumber();
    return g;
}
} // namespace

Value Graphics::beginGradientFillValue(Args args) {
    beginGradientFill(gradientFromArgs(args, 0));
    return {};
}
Value Graphics::lineGradientStyleValue(Args args) {
    lineGradientStyle(gradientFromArgs(args, 0));
    return {};
}
Value Graphics::beginBitmapFillValue(Args args) {
    auto arg = [&](size_t i) { return i < args.size() ? args[i] : Value(); };
    std::optional<Affine> m;
    if (!arg(1).isNullish()) m = matrixFromValue(arg(1));
    // Repeat defaults to true only when undefined; an explicit null goes through toBool.
    beginBitmapFill(arg(0).as<BitmapData>(), m, arg(2).isUndefined() ? true : arg(2).toBool(),
                    arg(3).toBool());
    return {};
}
Value Graphics::lineStyleValue(Args args) {
    auto arg = [&](size_t i) { return i < args.size() ? args[i] : Value(); };
    auto text = [&](size_t i, const char* d) {
        return arg(i).isNullish() ? std::string(d) : arg(i).toString();
    };
    // A missing or null thickness becomes NaN, so calling lineStyle with no arguments switches
    // lines off. Alpha and miter limit take their defaults only when undefined, whereas the text
    // arguments also do so for null.
    lineStyle(arg(0).isNullish() ? NAN : arg(0).toNumber(), arg(1).toUInt(),
              arg(2).isUndefined() ? 1 : arg(2).toNumber(), arg(3).toBool(), text(4, "normal"),
              text(5, "round"), text(6, "round"), arg(7).isUndefined() ? 3 : arg(7).toNumber());
    return {};
}
// Taking eh as a Value keeps an omitted height, which copies ew, apart from an explicit 0, which
// gives square corners.
void Graphics::drawRoundRectValue(double x, double y, double w, double h, double ew, Value eh) {
    drawRoundRect(x, y, w, h, ew, eh.isNullish() ? NAN : eh.toNumber());
}

// Calls that take arrays, objects or many optional arguments are bound to their Value wrappers,
// the others straight to the recording methods.
VORNA_DEFINE_CLASS(Graphics, "vorna.display.Graphics") {
    cls.method("clear", &Graphics::clear)
        .method("beginFill", &Graphics::beginFill)
        .methodWithArgs("beginGradientFill", &Graphics::beginGradientFillValue)
        .methodWithArgs("beginBitmapFill", &Graphics::beginBitmapFillValue)
        .methodWithArgs("lineStyle", &Graphics::lineStyleValue)
        .methodWithArgs("lineGradientStyle", &Graphics::lineGradientStyleValue)
        .method("endFill", &Graphics::endFill)
        .method("moveTo", &Graphics::moveTo)
        .method("lineTo", &Graphics::lineTo)
        .method("curveTo", &Graphics::curveTo)
        .method("cubicCurveTo", &Graphics::cubicCurveTo)
        .method("drawRect", &Graphics::drawRect)
        .method("drawRoundRect", &Graphics::drawRoundRectValue)
        .method("drawCircle", &Graphics::drawCircle)
        .method("drawEllipse", &Graphics::drawEllipse);
}

} // namespace rt

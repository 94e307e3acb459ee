#include "runtime/display/graphics.h"

#include "runtime/display/bitmap_data.h"
#include "runtime/display/display_object.h"
#include "runtime/display/geom_values.h"

#include <numbers>

namespace rt {

namespace {
// Cairo wants a context to build and measure paths; one scratch context serves all.
cairo_t* scratch() {
    static thread_local cairo_t* cr = [] {
        cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
        cairo_t* c = cairo_create(s);
        cairo_surface_destroy(s);
        return c;
    }();
    return cr;
}

void setRgba(cairo_t* cr, uint32_t rgb, double a) {
    cairo_set_source_rgba(cr, ((rgb >> 16) & 255) / 255.0, ((rgb >> 8) & 255) / 255.0, (rgb & 255) / 255.0,
                          a);
}

cairo_pattern_t* makeGradient(const GradientSpec& g, double alpha) {
    cairo_pattern_t* p =
        g.radial
            ? cairo_pattern_create_radial(819.2 * std::clamp(g.focalPointRatio, -1.0, 1.0), 0, 0, 0, 0, 819.2)
            : cairo_pattern_create_linear(-819.2, 0, 819.2, 0);
    size_t n = std::min({g.colors.size(), g.alphas.size(), g.ratios.size()});
    for (size_t i = 0; i < n; ++i) {
        uint32_t c = g.colors[i];
        cairo_pattern_add_color_stop_rgba(p, std::clamp(g.ratios[i], 0, 255) / 255.0,
                                          ((c >> 16) & 255) / 255.0, ((c >> 8) & 255) / 255.0,
                                          (c & 255) / 255.0, std::clamp(g.alphas[i], 0.0, 1.0) * alpha);
    }
    cairo_pattern_set_extend(p, g.spreadMethod == "reflect"  ? CAIRO_EXTEND_REFLECT
                                : g.spreadMethod == "repeat" ? CAIRO_EXTEND_REPEAT
                                                             : CAIRO_EXTEND_PAD);
    Affine inv = g.matrix.inverted();
    cairo_matrix_t m = {inv.a, inv.b, inv.c, inv.d, inv.tx, inv.ty};
    cairo_pattern_set_matrix(p, &m);
    return p;
}

void roundRectPath(cairo_t* cr, double x, double y, double w, double h, double ew, double eh) {
    double rx = std::min(std::abs(ew) / 2, std::abs(w) / 2), ry = std::min(std::abs(eh) / 2, std::abs(h) / 2);
    if (rx <= 0 || ry <= 0) {
        cairo_rectangle(cr, x, y, w, h);
        return;
    }
    // Quarter ellipses by cubic Béziers (kappa), clockwise from the top edge.
    const double k = 0.5522847498;
    double r = x + w, b = y + h;
    cairo_move_to(cr, x + rx, y);
    cairo_line_to(cr, r - rx, y);
    cairo_curve_to(cr, r - rx + rx * k, y, r, y + ry - ry * k, r, y + ry);
    cairo_line_to(cr, r, b - ry);
    cairo_curve_to(cr, r, b - ry + ry * k, r - rx + rx * k, b, r - rx, b);
    cairo_line_to(cr, x + rx, b);
    cairo_curve_to(cr, x + rx - rx * k, b, x, b - ry + ry * k, x, b - ry);
    cairo_line_to(cr, x, y + ry);
    cairo_curve_to(cr, x, y + ry - ry * k, x + rx - rx * k, y, x + rx, y);
    cairo_close_path(cr);
}

void ellipsePath(cairo_t* cr, double cx, double cy, double rx, double ry) {
    if (rx <= 0 || ry <= 0) return;
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx, ry);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * std::numbers::pi);
    cairo_close_path(cr);
    cairo_restore(cr);
}
} // namespace

Affine gradientBox(double width, double height, double rotation, double tx, double ty) {
    Matrix m;
    m.createGradientBox(width, height, rotation, tx, ty);
    return m;
}

struct Graphics::Op {
    enum Kind {
        Fill,
        GradientFill,
        BitmapFill,
        EndFill,
        Line,
        LineGradient,
        Move,
        LineTo,
        Curve,
        Cubic,
        Rect,
        RoundRect,
        Ellipse
    } kind;
    explicit Op(Kind k) : kind(k) {}
    double v[6] = {0, 0, 0, 0, 0, 0};
    uint32_t color = 0;
    std::shared_ptr<GradientSpec> gradient;
    std::shared_ptr<BitmapData> bitmap;
    Affine matrix;
    bool flag = false, flag2 = false;
    std::string caps, joints;
};

// A fill or a stroke ready for Cairo: its path and its paint.
struct Graphics::Item {
    bool stroke = false;
    cairo_path_t* path = nullptr;
    RectF extents;
    // Paint: solid colour, gradient or bitmap.
    uint32_t color = 0;
    double alpha = 1;
    std::shared_ptr<GradientSpec> gradient;
    std::shared_ptr<BitmapData> bitmap;
    Affine bitmapMatrix;
    bool repeat = true, smooth = false;
    // Stroke settings.
    double width = 1;
    cairo_line_cap_t cap = CAIRO_LINE_CAP_ROUND;
    cairo_line_join_t join = CAIRO_LINE_JOIN_ROUND;
    double miter = 3;
    bool hairline = false;
    // The gradient pattern made for the last alpha it was drawn with.
    mutable cairo_pattern_t* pattern = nullptr;
    mutable double patternAlpha = -1;
};

struct Graphics::Compiled {
    std::vector<Item> items;
    RectF fillBounds, strokeBounds;
    ~Compiled() {
        for (auto& i : items) {
            if (i.path) cairo_path_destroy(i.path);
            if (i.pattern) cairo_pattern_destroy(i.pattern);
        }
    }
};

Graphics::Graphics(DisplayObject* owner) : owner_(owner) {}
Graphics::~Graphics() = default;

void Graphics::changed() {
    compiled_.reset();
    if (owner_) owner_->invalidateContent();
}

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

void Graphics::beginFill(uint32_t color, double alpha) {
    Op o(Op::Fill);
    o.color = color & 0xFFFFFF;
    o.v[0] = std::isnan(alpha) ? 1 : std::clamp(alpha, 0.0, 1.0);
    push(std::move(o));
}

void Graphics::beginGradientFill(const GradientSpec& g) {
    Op o(Op::GradientFill);
    o.gradient = std::make_shared<GradientSpec>(g);
    push(std::move(o));
}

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

const Graphics::Compiled& Graphics::compiled() const {
    if (compiled_) return *compiled_;
    auto out = std::make_unique<Compiled>();
    cairo_t* cr = scratch();
    cairo_identity_matrix(cr);

    // The fill being recorded, and strokes waiting to be drawn over it.
    std::optional<Item> fill;
    std::optional<Item> line; // current line style (no path)
    cairo_path_t* fillPath = nullptr;
    std::vector<Item> pendingStrokes;
    // The stroke path under construction, kept as its own Cairo path.
    std::vector<cairo_path_data_t> strokeData;
    bool strokeHasSegment = false;
    double penX = 0, penY = 0, startX = 0, startY = 0;

    auto extentsOf = [&](cairo_path_t* p, bool stroke, const Item* style) {
        cairo_new_path(cr);
        cairo_append_path(cr, p);
        double x1, y1, x2, y2;
        cairo_path_extents(cr, &x1, &y1, &x2, &y2);
        RectF r{x1, y1, x2 - x1, y2 - y1};
        if (stroke && style) {
            double half = style->hairline ? 0.5 : style->width / 2;
            r = RectF{x1 - half, y1 - half, x2 - x1 + 2 * half, y2 - y1 + 2 * half};
        }
        return r;
    };

    auto flushStroke = [&] {
        if (line && strokeHasSegment && !strokeData.empty()) {
            Item it = *line;
            it.stroke = true;
            cairo_new_path(cr);
            cairo_path_t tmp{CAIRO_STATUS_SUCCESS, strokeData.data(), int(strokeData.size())};
            cairo_append_path(cr, &tmp);
            it.path = cairo_copy_path(cr);
            it.extents = extentsOf(it.path, true, &it);
            if (fill)
                pendingStrokes.push_back(std::move(it));
            else
                out->items.push_back(std::move(it));
        }
        strokeData.clear();
        strokeHasSegment = false;
    };
    auto strokeMove = [&](double x, double y) {
        cairo_path_data_t h, p;
        h.header.type = CAIRO_PATH_MOVE_TO;
        h.header.length = 2;
        p.point.x = x, p.point.y = y;
        strokeData.push_back(h);
        strokeData.push_back(p);
    };
    auto strokeSeg = [&](cairo_path_data_type_t type, std::initializer_list<PointF> pts) {
        if (!line) return;
        if (strokeData.empty()) strokeMove(penX, penY);
        cairo_path_data_t h;
        h.header.type = type;
        h.header.length = int(pts.size()) + 1;
        strokeData.push_back(h);
        for (auto& q : pts) {
            cairo_path_data_t p;
            p.point.x = q.x, p.point.y = q.y;
            strokeData.push_back(p);
        }
        strokeHasSegment = true;
    };
    auto shapeToStroke = [&](cairo_path_t* shape) {
        if (!line) return;
        for (int i = 0; i < shape->num_data; i += shape->data[i].header.length)
            for (int j = 0; j < shape->data[i].header.length; ++j)
                strokeData.push_back(shape->data[i + j]);
        strokeHasSegment = true;
    };
    auto finishFill = [&] {
        if (fill && fillPath) {
            // An open fill closes back to its start.
            fill->path = fillPath;
            fill->extents = extentsOf(fillPath, false, nullptr);
            fillPath = nullptr;
            out->items.push_back(std::move(*fill));
        }
        if (fillPath) cairo_path_destroy(fillPath);
        fillPath = nullptr;
        fill.reset();
        flushStroke();
        for (auto& s : pendingStrokes)
            out->items.push_back(std::move(s));
        pendingStrokes.clear();
    };
    // Fill geometry is collected on the scratch context between ops.
    auto fillAppend = [&](auto&& build) {
        if (!fill) return;
        cairo_new_path(cr);
        if (fillPath) cairo_append_path(cr, fillPath);
        build();
        if (fillPath) cairo_path_destroy(fillPath);
        fillPath = cairo_copy_path(cr);
    };

    for (auto& op : ops_) {
        switch (op.kind) {
        case Op::Fill:
        case Op::GradientFill:
        case Op::BitmapFill: {
            finishFill();
            Item it;
            if (op.kind == Op::Fill) {
                it.color = op.color;
                it.alpha = op.v[0];
            } else if (op.kind == Op::GradientFill) {
                it.gradient = op.gradient;
            } else {
                if (!op.bitmap || op.bitmap->disposed()) break;
                it.bitmap = op.bitmap;
                it.bitmapMatrix = op.matrix;
                it.repeat = op.flag;
                it.smooth = op.flag2;
            }
            fill = std::move(it);
            startX = penX, startY = penY;
            fillAppend([&] { cairo_move_to(cr, penX, penY); });
            if (!strokeData.empty()) flushStroke();
            break;
        }
        case Op::EndFill:
            finishFill();
            break;
        case Op::Line:
        case Op::LineGradient: {
            flushStroke();
            if (op.kind == Op::LineGradient) {
                if (line) line->gradient = op.gradient;
                break;
            }
            if (std::isnan(op.v[0])) {
                line.reset();
                break;
            }
            Item it;
            it.color = op.color;
            it.alpha = op.v[1];
            it.width = std::clamp(op.v[0], 0.0, 255.0);
            it.hairline = it.width == 0;
            it.miter = std::clamp(op.v[2], 1.0, 255.0);
            it.cap = op.caps == "none"     ? CAIRO_LINE_CAP_BUTT
                     : op.caps == "square" ? CAIRO_LINE_CAP_SQUARE
                                           : CAIRO_LINE_CAP_ROUND;
            it.join = op.joints == "miter"   ? CAIRO_LINE_JOIN_MITER
                      : op.joints == "bevel" ? CAIRO_LINE_JOIN_BEVEL
                                             : CAIRO_LINE_JOIN_ROUND;
            line = std::move(it);
            break;
        }
        case Op::Move:
            penX = op.v[0], penY = op.v[1];
            startX = penX, startY = penY;
            fillAppend([&] { cairo_move_to(cr, penX, penY); });
            if (line) strokeMove(penX, penY);
            break;
        case Op::LineTo:
            fillAppend([&] {
                if (!cairo_has_current_point(cr)) cairo_move_to(cr, penX, penY);
                cairo_line_to(cr, op.v[0], op.v[1]);
            });
            strokeSeg(CAIRO_PATH_LINE_TO, {{op.v[0], op.v[1]}});
            penX = op.v[0], penY = op.v[1];
            break;
        case Op::Curve: {
            // Quadratic to cubic.
            double c1x = penX + 2.0 / 3 * (op.v[0] - penX), c1y = penY + 2.0 / 3 * (op.v[1] - penY);
            double c2x = op.v[2] + 2.0 / 3 * (op.v[0] - op.v[2]),
                   c2y = op.v[3] + 2.0 / 3 * (op.v[1] - op.v[3]);
            fillAppend([&] {
                if (!cairo_has_current_point(cr)) cairo_move_to(cr, penX, penY);
                cairo_curve_to(cr, c1x, c1y, c2x, c2y, op.v[2], op.v[3]);
            });
            strokeSeg(CAIRO_PATH_CURVE_TO, {{c1x, c1y}, {c2x, c2y}, {op.v[2], op.v[3]}});
            penX = op.v[2], penY = op.v[3];
            break;
        }
        case Op::Cubic:
            fillAppend([&] {
                if (!cairo_has_current_point(cr)) cairo_move_to(cr, penX, penY);
                cairo_curve_to(cr, op.v[0], op.v[1], op.v[2], op.v[3], op.v[4], op.v[5]);
            });
            strokeSeg(CAIRO_PATH_CURVE_TO, {{op.v[0], op.v[1]}, {op.v[2], op.v[3]}, {op.v[4], op.v[5]}});
            penX = op.v[4], penY = op.v[5];
            break;
        case Op::Rect:
        case Op::RoundRect:
        case Op::Ellipse: {
            auto build = [&] {
                if (op.kind == Op::Rect)
                    cairo_rectangle(cr, op.v[0], op.v[1], op.v[2], op.v[3]);
                else if (op.kind == Op::RoundRect)
                    roundRectPath(cr, op.v[0], op.v[1], op.v[2], op.v[3], op.v[4], op.v[5]);
                else
                    ellipsePath(cr, op.v[0] + op.v[2] / 2, op.v[1] + op.v[3] / 2, std::abs(op.v[2]) / 2,
                                std::abs(op.v[3]) / 2);
            };
            fillAppend(build);
            if (line) {
                cairo_new_path(cr);
                build();
                cairo_path_t* p = cairo_copy_path(cr);
                shapeToStroke(p);
                cairo_path_destroy(p);
            }
            penX = op.v[0], penY = op.v[1];
            break;
        }
        }
    }
    (void)startX, (void)startY;
    finishFill();
    flushStroke();

    for (auto& it : out->items) {
        if (it.stroke)
            out->strokeBounds = out->strokeBounds.united(it.extents);
        else
            out->fillBounds = out->fillBounds.united(it.extents);
    }
    out->strokeBounds = out->strokeBounds.united(out->fillBounds);
    compiled_ = std::move(out);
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
            double half = it.hairline ? 0.5 : it.width / 2;
            r = r.united(it.extents.inflated(-half, -half));
        }
        return r;
    }
    return c.strokeBounds;
}

bool Graphics::hitTest(PointF p, bool includeStrokes) const {
    if (ops_.empty()) return false;
    auto& c = compiled();
    if (!c.strokeBounds.contains(p.x, p.y) && !c.strokeBounds.inflated(1, 1).contains(p.x, p.y)) return false;
    cairo_t* cr = scratch();
    cairo_identity_matrix(cr);
    for (auto& it : c.items) {
        if (!it.extents.inflated(0.5, 0.5).contains(p.x, p.y)) continue;
        if (it.stroke && !includeStrokes) continue;
        cairo_new_path(cr);
        cairo_append_path(cr, it.path);
        if (it.stroke) {
            cairo_set_line_width(cr, it.hairline ? 1 : it.width);
            cairo_set_line_cap(cr, it.cap);
            cairo_set_line_join(cr, it.join);
            if (cairo_in_stroke(cr, p.x, p.y)) return true;
        } else {
            cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
            if (cairo_in_fill(cr, p.x, p.y)) return true;
        }
    }
    return false;
}

void Graphics::render(cairo_t* cr, double alpha) const {
    if (ops_.empty()) return;
    auto& c = compiled();
    for (auto& it : c.items) {
        cairo_new_path(cr);
        cairo_append_path(cr, it.path);
        if (it.gradient) {
            if (!it.pattern || it.patternAlpha != alpha) {
                if (it.pattern) cairo_pattern_destroy(it.pattern);
                it.pattern = makeGradient(*it.gradient, alpha);
                it.patternAlpha = alpha;
            }
            cairo_set_source(cr, it.pattern);
        } else if (it.bitmap) {
            if (it.bitmap->disposed()) continue;
            cairo_pattern_t* p = cairo_pattern_create_for_surface(it.bitmap->surface());
            Affine inv = it.bitmapMatrix.inverted();
            cairo_matrix_t m = {inv.a, inv.b, inv.c, inv.d, inv.tx, inv.ty};
            cairo_pattern_set_matrix(p, &m);
            cairo_pattern_set_extend(p, it.repeat ? CAIRO_EXTEND_REPEAT : CAIRO_EXTEND_PAD);
            cairo_pattern_set_filter(p, it.smooth ? CAIRO_FILTER_GOOD : CAIRO_FILTER_NEAREST);
            cairo_set_source(cr, p);
            cairo_pattern_destroy(p);
            if (alpha < 1) {
                cairo_save(cr);
                cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
                cairo_clip(cr);
                cairo_paint_with_alpha(cr, alpha);
                cairo_restore(cr);
                continue;
            }
        } else {
            setRgba(cr, it.color, it.alpha * alpha);
        }
        if (it.stroke) {
            if (it.hairline) {
                // A hairline stays one device pixel wide whatever the scale.
                double ux = 1, uy = 1;
                cairo_device_to_user_distance(cr, &ux, &uy);
                cairo_set_line_width(cr, std::max(std::abs(ux), std::abs(uy)));
            } else {
                cairo_set_line_width(cr, it.width);
            }
            cairo_set_line_cap(cr, it.cap);
            cairo_set_line_join(cr, it.join);
            cairo_set_miter_limit(cr, it.miter);
            cairo_stroke(cr);
        } else {
            cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
            cairo_fill(cr);
        }
    }
}

// --- reflection ---

namespace {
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
    beginBitmapFill(arg(0).as<BitmapData>(), m, arg(2).isUndefined() ? true : arg(2).toBool(),
                    arg(3).toBool());
    return {};
}
Value Graphics::lineStyleValue(Args args) {
    auto arg = [&](size_t i) { return i < args.size() ? args[i] : Value(); };
    auto text = [&](size_t i, const char* d) {
        return arg(i).isNullish() ? std::string(d) : arg(i).toString();
    };
    lineStyle(arg(0).isNullish() ? NAN : arg(0).toNumber(), arg(1).toUInt(),
              arg(2).isUndefined() ? 1 : arg(2).toNumber(), arg(3).toBool(), text(4, "normal"),
              text(5, "round"), text(6, "round"), arg(7).isUndefined() ? 3 : arg(7).toNumber());
    return {};
}
void Graphics::drawRoundRectValue(double x, double y, double w, double h, double ew, Value eh) {
    drawRoundRect(x, y, w, h, ew, eh.isNullish() ? NAN : eh.toNumber());
}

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

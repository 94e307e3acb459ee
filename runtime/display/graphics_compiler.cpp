/*
 * Turns the recorded ops into a list of items in paint order, each with a Cairo path, a paint and
 * its extents. run walks the ops once, tracking the pen, the open fill and the line style, and
 * feeds each segment or shape to both the fill path and the stroke data. Strokes finished while a
 * fill is open wait in pendingStrokes_ until finishFill has emitted that fill, so they land on top
 * of it. The scratch context's current path is overwritten all the time, so lasting state lives in
 * fillPath_ and strokeData_.
 */
#include "runtime/display/bitmap_data.h"
#include "runtime/display/graphics_compiler.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace rt {

namespace {
// Each corner radius is half the ellipse size, limited to half the side. A 100 by 20 rectangle
// with a 40 by 40 ellipse gets rx 20 and ry 10, so its short sides are fully rounded.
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
    // A zero scale would put the context into a lasting error state, so flat ellipses add nothing.
    if (rx <= 0 || ry <= 0) return;
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx, ry);
    // Without a new subpath, cairo_arc would draw a line from the previous current point to the
    // start of the arc.
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * std::numbers::pi);
    cairo_close_path(cr);
    cairo_restore(cr);
}

// Unknown names fall back to round, here and in joinOf.
cairo_line_cap_t capOf(const std::string& caps) {
    return caps == "none" ? CAIRO_LINE_CAP_BUTT : caps == "square" ? CAIRO_LINE_CAP_SQUARE : CAIRO_LINE_CAP_ROUND;
}

cairo_line_join_t joinOf(const std::string& joints) {
    return joints == "miter"   ? CAIRO_LINE_JOIN_MITER
           : joints == "bevel" ? CAIRO_LINE_JOIN_BEVEL
                               : CAIRO_LINE_JOIN_ROUND;
}
} // namespace

// One context per thread, used for path geometry and not for pixels, so a 1 by 1 surface is
// enough. The context holds its own reference to the surface, which therefore outlives the local
// handle. Callers must reset whatever state they depend on.
cairo_t* graphicsScratch() {
    static thread_local CairoContext cr = [] {
        CairoSurface s(cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1));
        return CairoContext(cairo_create(s.get()));
    }();
    return cr.get();
}

// Leaves the given path as the current one on cr_; flushStroke relies on this when it copies the
// path afterwards.
RectF Graphics::Compiler::extentsOf(const cairo_path_t* path) const {
    cairo_new_path(cr_);
    cairo_append_path(cr_, path);
    double x1, y1, x2, y2;
    cairo_path_extents(cr_, &x1, &y1, &x2, &y2);
    return {x1, y1, x2 - x1, y2 - y1};
}

// Reloads the saved fill path, lets build extend it and saves it again. Reloading also brings back
// the current point, so a line continues where the last one ended. Does nothing when no fill is
// open.
template <typename Build>
void Graphics::Compiler::fillAppend(Build&& build) {
    if (!fill_) return;
    cairo_new_path(cr_);
    if (fillPath_) cairo_append_path(cr_, fillPath_.get());
    build();
    fillPath_.reset(cairo_copy_path(cr_));
}

void Graphics::Compiler::strokeMove(double x, double y) {
    cairo_path_data_t h, p;
    h.header.type = CAIRO_PATH_MOVE_TO;
    // Cairo's length counts the header as well as its points, so a move takes 2 and a cubic 4.
    h.header.length = 2;
    p.point.x = x, p.point.y = y;
    strokeData_.push_back(h);
    strokeData_.push_back(p);
}

void Graphics::Compiler::strokeSegment(cairo_path_data_type_t type, std::initializer_list<PointF> points) {
    if (!line_) return;
    // After a flush the stroke restarts at the pen, so callers must move the pen only after this
    // call.
    if (strokeData_.empty()) strokeMove(penX_, penY_);
    cairo_path_data_t h;
    h.header.type = type;
    h.header.length = int(points.size()) + 1;
    strokeData_.push_back(h);
    for (auto& q : points) {
        cairo_path_data_t p;
        p.point.x = q.x, p.point.y = q.y;
        strokeData_.push_back(p);
    }
    strokeHasSegment_ = true;
}

void Graphics::Compiler::strokeShape(const cairo_path_t& shape) {
    for (int i = 0; i < shape.num_data; i += shape.data[i].header.length)
        for (int j = 0; j < shape.data[i].header.length; ++j)
            strokeData_.push_back(shape.data[i + j]);
    strokeHasSegment_ = true;
}

void Graphics::Compiler::flushStroke() {
    // Moves alone leave strokeHasSegment_ false and draw nothing. A flat ellipse sets the flag but
    // adds no data, hence the test for empty data too.
    if (line_ && strokeHasSegment_ && !strokeData_.empty()) {
        Item it;
        it.stroke = true;
        it.paint = line_->paint;
        it.line = line_->style;
        // Only a view of strokeData_, which keeps ownership; the path has to be copied out before
        // the data is cleared below.
        cairo_path_t raw{CAIRO_STATUS_SUCCESS, strokeData_.data(), int(strokeData_.size())};
        it.extents = extentsOf(&raw);
        it.path.reset(cairo_copy_path(cr_));
        double half = it.line.halfWidth();
        it.extents = it.extents.inflated(half, half);
        if (fill_)
            pendingStrokes_.push_back(std::move(it));
        else
            out_->items.push_back(std::move(it));
    }
    strokeData_.clear();
    strokeHasSegment_ = false;
}

// Also runs with no fill open, and then only ends the current stroke. The fill is emitted before
// any stroke that was waiting on it.
void Graphics::Compiler::finishFill() {
    if (fill_ && fillPath_) {
        // An open fill closes back to its start.
        Item it;
        it.paint = std::move(*fill_);
        it.extents = extentsOf(fillPath_.get());
        it.path = std::move(fillPath_);
        out_->items.push_back(std::move(it));
    }
    fillPath_.reset();
    fill_.reset();
    flushStroke();
    for (auto& s : pendingStrokes_)
        out_->items.push_back(std::move(s));
    pendingStrokes_.clear();
}

void Graphics::Compiler::beginFill(const Op& op) {
    finishFill();
    Paint paint;
    if (op.kind == Op::Fill) {
        paint.color = op.color;
        paint.alpha = op.v[0];
    } else if (op.kind == Op::GradientFill) {
        paint.gradient = op.gradient;
    } else {
        // The previous fill is already finished, so with an unusable bitmap no fill is open and
        // later segments are only stroked.
        if (!op.bitmap || op.bitmap->disposed()) return;
        paint.bitmap = op.bitmap;
        paint.bitmapMatrix = op.matrix;
        paint.repeat = op.flag;
        paint.smooth = op.flag2;
    }
    fill_ = std::move(paint);
    // Starts the outline at the pen, so a lineTo right after the fill begins has a starting point.
    fillAppend([&] { cairo_move_to(cr_, penX_, penY_); });
    if (!strokeData_.empty()) flushStroke();
}

void Graphics::Compiler::setLineStyle(const Op& op) {
    // The segments gathered so far belong to the old style, so they must go out before it changes.
    flushStroke();
    if (op.kind == Op::LineGradient) {
        // A gradient recolours the current line and keeps its width, caps and joints; with no line
        // active it is ignored. The next plain line style replaces the whole state, gradient
        // included.
        if (line_) line_->paint.gradient = op.gradient;
        return;
    }
    if (std::isnan(op.v[0])) {
        line_.reset();
        return;
    }
    LineState s;
    s.paint.color = op.color;
    s.paint.alpha = op.v[1];
    // A thickness of 300 becomes 255; a negative one becomes 0 and so a hairline.
    s.style.width = std::clamp(op.v[0], 0.0, 255.0);
    s.style.hairline = s.style.width == 0;
    s.style.miter = std::clamp(op.v[2], 1.0, 255.0);
    s.style.cap = capOf(op.caps);
    s.style.join = joinOf(op.joints);
    line_ = std::move(s);
}

// Starts a new subpath within the same fill, so under the even-odd rule an outline drawn inside
// another cuts a hole.
void Graphics::Compiler::moveTo(double x, double y) {
    penX_ = x, penY_ = y;
    fillAppend([&] { cairo_move_to(cr_, penX_, penY_); });
    if (line_) strokeMove(penX_, penY_);
}

void Graphics::Compiler::segment(const Op& op) {
    // Every segment is a cubic, or a line; quadratics are raised to cubics.
    double c1x, c1y, c2x, c2y, ax, ay;
    if (op.kind == Op::LineTo) {
        fillAppend([&] {
            if (!cairo_has_current_point(cr_)) cairo_move_to(cr_, penX_, penY_);
            cairo_line_to(cr_, op.v[0], op.v[1]);
        });
        strokeSegment(CAIRO_PATH_LINE_TO, {{op.v[0], op.v[1]}});
        penX_ = op.v[0], penY_ = op.v[1];
        return;
    }
    if (op.kind == Op::Curve) {
        // Each cubic control point lies two thirds of the way from an end point to the quadratic's
        // control point. From a pen at (0, 0) with control (30, 60) and end (60, 0), they are (20,
        // 40) and (40, 40).
        c1x = penX_ + 2.0 / 3 * (op.v[0] - penX_), c1y = penY_ + 2.0 / 3 * (op.v[1] - penY_);
        c2x = op.v[2] + 2.0 / 3 * (op.v[0] - op.v[2]), c2y = op.v[3] + 2.0 / 3 * (op.v[1] - op.v[3]);
        ax = op.v[2], ay = op.v[3];
    } else {
        c1x = op.v[0], c1y = op.v[1], c2x = op.v[2], c2y = op.v[3], ax = op.v[4], ay = op.v[5];
    }
    fillAppend([&] {
        if (!cairo_has_current_point(cr_)) cairo_move_to(cr_, penX_, penY_);
        cairo_curve_to(cr_, c1x, c1y, c2x, c2y, ax, ay);
    });
    strokeSegment(CAIRO_PATH_CURVE_TO, {{c1x, c1y}, {c2x, c2y}, {ax, ay}});
    // The pen moves last, because the control points and strokeSegment above need its old
    // position.
    penX_ = ax, penY_ = ay;
}

// Adds to whatever path is current on cr_, which lets shape use it for both fill and stroke. An
// ellipse is recorded as its box: 10, 20, 40, 20 gives centre (30, 30) and radii 20 and 10.
void Graphics::Compiler::buildShape(const Op& op) {
    if (op.kind == Op::Rect)
        cairo_rectangle(cr_, op.v[0], op.v[1], op.v[2], op.v[3]);
    else if (op.kind == Op::RoundRect)
        roundRectPath(cr_, op.v[0], op.v[1], op.v[2], op.v[3], op.v[4], op.v[5]);
    else
        ellipsePath(cr_, op.v[0] + op.v[2] / 2, op.v[1] + op.v[3] / 2, std::abs(op.v[2]) / 2,
                    std::abs(op.v[3]) / 2);
}

void Graphics::Compiler::shape(const Op& op) {
    fillAppend([&] { buildShape(op); });
    if (line_) {
        // fillAppend may have left the whole fill path on cr_, so the shape is built again on its
        // own for the stroke.
        cairo_new_path(cr_);
        buildShape(op);
        CairoPath p(cairo_copy_path(cr_));
        strokeShape(*p);
    }
    penX_ = op.v[0], penY_ = op.v[1];
}

std::unique_ptr<Graphics::Compiled> Graphics::Compiler::run(const std::vector<Op>& ops) {
    // Cairo passes points through the current matrix, so a leftover one on the shared context
    // would distort the paths.
    cairo_identity_matrix(cr_);
    for (auto& op : ops) {
        switch (op.kind) {
        case Op::Fill:
        case Op::GradientFill:
        case Op::BitmapFill:
            beginFill(op);
            break;
        case Op::EndFill:
            finishFill();
            break;
        case Op::Line:
        case Op::LineGradient:
            setLineStyle(op);
            break;
        case Op::Move:
            moveTo(op.v[0], op.v[1]);
            break;
        case Op::LineTo:
        case Op::Curve:
        case Op::Cubic:
            segment(op);
            break;
        case Op::Rect:
        case Op::RoundRect:
        case Op::Ellipse:
            shape(op);
            break;
        }
    }
    // A drawing that never ends its fill still gets it emitted here.
    finishFill();
    flushStroke();

    for (auto& it : out_->items) {
        if (it.stroke)
            out_->strokeBounds = out_->strokeBounds.united(it.extents);
        else
            out_->fillBounds = out_->fillBounds.united(it.extents);
    }
    // Makes strokeBounds the box of the whole drawing, which hitTest uses for its first rejection.
    // fillBounds stays empty when there are only strokes, and Graphics::bounds tests for that.
    out_->strokeBounds = out_->strokeBounds.united(out_->fillBounds);
    // The result is moved out, so a Compiler can run only once.
    return std::move(out_);
}

} // namespace rt

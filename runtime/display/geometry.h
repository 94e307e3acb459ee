#pragma once
// The display tree's geometry: the runtime's Point, Rectangle and Matrix, with
// the few operations the tree needs on hot paths (union, intersection,
// composition, rectangle mapping). Each converts to and from its geom type.
#include "runtime/geom/matrix.h"
#include "runtime/geom/point.h"
#include "runtime/geom/rectangle.h"

#include <algorithm>
#include <cmath>

namespace rt {

struct PointF : Point {
    using Point::Point;
    constexpr PointF(const Point& p) : Point(p) {}
};

struct RectF : Rectangle {
    using Rectangle::Rectangle;
    constexpr RectF(const Rectangle& r) : Rectangle(r) {}

    bool intersects(const RectF& o) const {
        return !isEmpty() && !o.isEmpty() && o.x < right() && x < o.right() && o.y < bottom() &&
               y < o.bottom();
    }
    // The smallest rectangle holding both; an empty side is ignored.
    RectF united(const RectF& o) const {
        if (isEmpty()) return o;
        if (o.isEmpty()) return *this;
        double l = std::min(x, o.x), t = std::min(y, o.y);
        return {l, t, std::max(right(), o.right()) - l, std::max(bottom(), o.bottom()) - t};
    }
    RectF intersected(const RectF& o) const {
        double l = std::max(x, o.x), t = std::max(y, o.y);
        double r = std::min(right(), o.right()), b = std::min(bottom(), o.bottom());
        if (r <= l || b <= t) return {};
        return {l, t, r - l, b - t};
    }
    RectF inflated(double dx, double dy) const { return {x - dx, y - dy, width + 2 * dx, height + 2 * dy}; }
};

// | a c tx |
// | b d ty |
struct Affine : Matrix {
    using Matrix::Matrix;
    constexpr Affine(const Matrix& m) : Matrix(m) {}

    PointF apply(PointF p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    PointF applyDelta(PointF p) const { return {a * p.x + c * p.y, b * p.x + d * p.y}; }
    // this after `first`: a point goes through `first`, then through this.
    Affine operator*(const Affine& first) const {
        return {a * first.a + c * first.b,        b * first.a + d * first.b,
                a * first.c + c * first.d,        b * first.c + d * first.d,
                a * first.tx + c * first.ty + tx, b * first.tx + d * first.ty + ty};
    }
    double determinant() const { return a * d - b * c; }
    // A singular matrix gives one that maps everything to a single point.
    Affine inverted() const {
        double det = determinant();
        if (det == 0 || !std::isfinite(det)) return {0, 0, 0, 0, -tx, -ty};
        double ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
        return {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
    }
    // Bounds of a rectangle carried through the matrix.
    RectF mapRect(const RectF& r) const {
        if (r.isEmpty()) return {};
        PointF p[4] = {apply({r.x, r.y}), apply({r.right(), r.y}), apply({r.x, r.bottom()}),
                       apply({r.right(), r.bottom()})};
        double l = p[0].x, t = p[0].y, rr = p[0].x, bb = p[0].y;
        for (auto& q : p) {
            l = std::min(l, q.x), t = std::min(t, q.y), rr = std::max(rr, q.x), bb = std::max(bb, q.y);
        }
        return {l, t, rr - l, bb - t};
    }
    static Affine translation(double x, double y) { return {1, 0, 0, 1, x, y}; }
    static Affine scaling(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
};

} // namespace rt

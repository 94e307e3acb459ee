/*
 * Composes, inverts and builds 2D affine matrices and maps rectangles through them. scale and
 * rotate go through concat, which applies the existing matrix first and the argument after it.
 */
#include "runtime/geom/matrix.h"

#include <algorithm>
#include <cmath>

namespace rt {

void Matrix::concat(const Matrix& m) {
    *this = Matrix(a * m.a + b * m.c, a * m.b + b * m.d, c * m.a + d * m.c, c * m.b + d * m.d,
                   tx * m.a + ty * m.c + m.tx, tx * m.b + ty * m.d + m.ty);
}

// Empty when the matrix collapses the plane, such as a scale of 0. For scale 2 and tx 10, det is 4
// and the inverse has scale 0.5 and tx -5.
std::optional<Matrix> Matrix::inverted() const {
    double det = a * d - b * c;
    if (det == 0 || !std::isfinite(det)) return std::nullopt;
    return Matrix(d / det, -b / det, -c / det, a / det, (c * ty - d * tx) / det, (b * tx - a * ty) / det);
}

bool Matrix::invert() {
    auto inv = inverted();
    if (!inv) return false;
    *this = *inv;
    return true;
}

void Matrix::translate(double dx, double dy) {
    tx += dx;
    ty += dy;
}

// The translation is scaled too: tx 10 with sx 2 becomes 20.
void Matrix::scale(double sx, double sy) {
    concat(Matrix(sx, 0, 0, sy, 0, 0));
}

void Matrix::rotate(double radians) {
    double cs = std::cos(radians), sn = std::sin(radians);
    concat(Matrix(cs, sn, -sn, cs, 0, 0));
}

// Replaces the old matrix with a rotation, then a scale, then the translation.
void Matrix::createBox(double scaleX, double scaleY, double rotation, double tx_, double ty_) {
    double cs = std::cos(rotation), sn = std::sin(rotation);
    *this = Matrix(scaleX * cs, scaleY * sn, -scaleX * sn, scaleY * cs, tx_, ty_);
}

// The translation points at the box's centre: tx_ 10 and width 100 give 60.
void Matrix::createGradientBox(double width, double height, double rotation, double tx_, double ty_) {
    createBox(width / 1638.4, height / 1638.4, rotation, tx_ + width / 2, ty_ + height / 2);
}

// Under rotation any corner can be the extreme one, so all four are mapped and their bounding box
// is returned.
Rectangle Matrix::transformRect(const Rectangle& r) const {
    const Point corners[] = {transformPoint({r.x, r.y}), transformPoint({r.right(), r.y}),
                             transformPoint({r.x, r.bottom()}), transformPoint({r.right(), r.bottom()})};
    double l = corners[0].x, t = corners[0].y, rr = l, bt = t;
    for (const Point& p : corners) {
        l = std::min(l, p.x);
        t = std::min(t, p.y);
        rr = std::max(rr, p.x);
        bt = std::max(bt, p.y);
    }
    return {l, t, rr - l, bt - t};
}

} // namespace rt

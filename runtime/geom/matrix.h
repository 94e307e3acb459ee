#pragma once
// A 2D affine transform. A point (x, y) maps to (a·x + c·y + tx, b·x + d·y + ty).
#include "runtime/geom/point.h"
#include "runtime/geom/rectangle.h"

#include <optional>

namespace rt {

struct Matrix {
    double a = 1;
    double b = 0;
    double c = 0;
    double d = 1;
    double tx = 0;
    double ty = 0;

    constexpr Matrix() = default;
    constexpr Matrix(double a_, double b_, double c_, double d_, double tx_, double ty_)
        : a(a_), b(b_), c(c_), d(d_), tx(tx_), ty(ty_) {}

    constexpr void identity() { *this = Matrix(); }
    constexpr bool isIdentity() const { return *this == Matrix(); }
    constexpr void setTo(double a_, double b_, double c_, double d_, double tx_, double ty_) {
        *this = Matrix(a_, b_, c_, d_, tx_, ty_);
    }

    // Afterwards this applies itself first, then m.
    void concat(const Matrix& m);
    // False, and nothing changes, when the matrix is singular.
    bool invert();
    std::optional<Matrix> inverted() const;
    // Each composes a step after the current transform.
    void translate(double dx, double dy);
    void scale(double sx, double sy);
    void rotate(double radians);
    // Scale, then rotate, then translate.
    void createBox(double scaleX, double scaleY, double rotation = 0, double tx = 0, double ty = 0);
    // The transform of gradient fills: maps the 1638.4-unit gradient square onto a box of the
    // given size whose top-left corner is (tx, ty).
    void createGradientBox(double width, double height, double rotation = 0, double tx = 0, double ty = 0);

    constexpr Point transformPoint(Point p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    // Without the translation.
    constexpr Point deltaTransformPoint(Point p) const { return {a * p.x + c * p.y, b * p.x + d * p.y}; }
    // The axis-aligned bounds of the transformed rectangle.
    Rectangle transformRect(const Rectangle& r) const;

    friend constexpr bool operator==(const Matrix& m, const Matrix& n) {
        return m.a == n.a && m.b == n.b && m.c == n.c && m.d == n.d && m.tx == n.tx && m.ty == n.ty;
    }
};

} // namespace rt

#pragma once
// An axis-aligned rectangle by its top-left corner and size. A rectangle whose width or
// height is not positive is empty.
#include "runtime/geom/point.h"

namespace rt {

struct Rectangle {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    constexpr Rectangle() = default;
    constexpr Rectangle(double x_, double y_, double w, double h) : x(x_), y(y_), width(w), height(h) {}

    constexpr double left() const { return x; }
    constexpr double top() const { return y; }
    constexpr double right() const { return x + width; }
    constexpr double bottom() const { return y + height; }
    // Moving an edge keeps the opposite edge where it is.
    constexpr void setLeft(double v) {
        width += x - v;
        x = v;
    }
    constexpr void setTop(double v) {
        height += y - v;
        y = v;
    }
    constexpr void setRight(double v) { width = v - x; }
    constexpr void setBottom(double v) { height = v - y; }
    constexpr Point topLeft() const { return {x, y}; }
    constexpr Point bottomRight() const { return {right(), bottom()}; }
    constexpr Point size() const { return {width, height}; }

    // NaN sizes count as empty too.
    constexpr bool isEmpty() const { return !(width > 0 && height > 0); }
    constexpr void setEmpty() { *this = Rectangle(); }
    constexpr void setTo(double x_, double y_, double w, double h) { *this = Rectangle(x_, y_, w, h); }

    // Left and top edges are inside, right and bottom edges are not.
    constexpr bool contains(double px, double py) const {
        return px >= x && px < right() && py >= y && py < bottom();
    }
    constexpr bool containsPoint(Point p) const { return contains(p.x, p.y); }
    // r lies within this rectangle, edges included; an empty rectangle contains nothing.
    bool containsRect(const Rectangle& r) const;
    bool intersects(const Rectangle& r) const { return !intersection(r).isEmpty(); }
    // The overlap, or the empty rectangle (0, 0, 0, 0) when there is none.
    Rectangle intersection(const Rectangle& r) const;
    // The smallest rectangle holding both; an empty operand is ignored.
    Rectangle unionWith(const Rectangle& r) const;

    constexpr void inflate(double dx, double dy) {
        x -= dx;
        y -= dy;
        width += 2 * dx;
        height += 2 * dy;
    }
    constexpr void inflatePoint(Point p) { inflate(p.x, p.y); }
    constexpr void offset(double dx, double dy) {
        x += dx;
        y += dy;
    }
    constexpr void offsetPoint(Point p) { offset(p.x, p.y); }

    constexpr bool equals(const Rectangle& r) const {
        return x == r.x && y == r.y && width == r.width && height == r.height;
    }
    friend constexpr bool operator==(const Rectangle& a, const Rectangle& b) { return a.equals(b); }
};

} // namespace rt

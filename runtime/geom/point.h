#pragma once
// A 2D point or vector, in display coordinates (y grows downward).
#include <cmath>

namespace rt {

struct Point {
    double x = 0;
    double y = 0;

    constexpr Point() = default;
    constexpr Point(double x_, double y_) : x(x_), y(y_) {}

    double length() const { return std::hypot(x, y); }
    constexpr Point add(Point o) const { return {x + o.x, y + o.y}; }
    constexpr Point subtract(Point o) const { return {x - o.x, y - o.y}; }
    constexpr void offset(double dx, double dy) {
        x += dx;
        y += dy;
    }
    // Scales to the given length; the zero vector stays as it is.
    void normalize(double thickness) {
        double len = length();
        if (len == 0) return;
        x = x * thickness / len;
        y = y * thickness / len;
    }
    constexpr bool equals(Point o) const { return x == o.x && y == o.y; }

    static double distance(Point a, Point b) { return a.subtract(b).length(); }
    // f = 1 gives a, f = 0 gives b.
    static constexpr Point interpolate(Point a, Point b, double f) {
        return {b.x + f * (a.x - b.x), b.y + f * (a.y - b.y)};
    }
    // From polar coordinates, angle in radians.
    static Point polar(double length, double angle) {
        return {length * std::cos(angle), length * std::sin(angle)};
    }

    friend constexpr Point operator+(Point a, Point b) { return a.add(b); }
    friend constexpr Point operator-(Point a, Point b) { return a.subtract(b); }
    friend constexpr bool operator==(Point a, Point b) { return a.equals(b); }
};

} // namespace rt

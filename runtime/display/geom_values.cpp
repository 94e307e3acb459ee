/*
 * Converts points, rectangles and matrices to fresh maps and back, with every read going through
 * one helper that supplies a default for unusable members.
 */
#include "runtime/display/geom_values.h"

#include <cmath>

namespace rt {

namespace {
// The fallback also replaces a member that converts to NaN or infinity, so with the finite
// fallbacks used here the result is finite.
double num(const Value& v, std::string_view key, double fallback) {
    Value x = v.get(key);
    if (x.isNullish()) return fallback;
    double d = x.toNumber();
    return std::isfinite(d) ? d : fallback;
}
} // namespace

Value pointToValue(PointF p) {
    Value m = Value::map();
    m.set("x", p.x);
    m.set("y", p.y);
    return m;
}
PointF pointFromValue(const Value& v) {
    return {num(v, "x", 0), num(v, "y", 0)};
}
Value rectToValue(const RectF& r) {
    Value m = Value::map();
    m.set("x", r.x);
    m.set("y", r.y);
    m.set("width", r.width);
    m.set("height", r.height);
    return m;
}
RectF rectFromValue(const Value& v) {
    return {num(v, "x", 0), num(v, "y", 0), num(v, "width", 0), num(v, "height", 0)};
}
Value matrixToValue(const Affine& a) {
    Value m = Value::map();
    m.set("a", a.a);
    m.set("b", a.b);
    m.set("c", a.c);
    m.set("d", a.d);
    m.set("tx", a.tx);
    m.set("ty", a.ty);
    return m;
}
// The defaults form the identity matrix: {tx: 5} alone reads as a shift by 5.
Affine matrixFromValue(const Value& v) {
    // A transform object carries its matrix in "matrix".
    Value src = v.get("matrix").isNullish() ? v : v.get("matrix");
    return {num(src, "a", 1), num(src, "b", 0),  num(src, "c", 0),
            num(src, "d", 1), num(src, "tx", 0), num(src, "ty", 0)};
}

} // namespace rt

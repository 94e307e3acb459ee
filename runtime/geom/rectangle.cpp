/*
 * Compares and combines rectangles through their edges, turning the result back into a corner and
 * a size; empty operands are settled before any edge is compared.
 */
#include "runtime/geom/rectangle.h"

#include <algorithm>

namespace rt {

bool Rectangle::containsRect(const Rectangle& r) const {
    if (isEmpty()) return false;
    return r.x >= x && r.y >= y && r.right() <= right() && r.bottom() <= bottom();
}

Rectangle Rectangle::intersection(const Rectangle& r) const {
    if (isEmpty() || r.isEmpty()) return {};
    double l = std::max(x, r.x), t = std::max(y, r.y);
    double rr = std::min(right(), r.right()), b = std::min(bottom(), r.bottom());
    // Rectangles that merely touch do not overlap: (0, 0, 10, 10) and (10, 0, 5, 5) give l = rr =
    // 10.
    if (rr <= l || b <= t) return {};
    return {l, t, rr - l, b - t};
}

Rectangle Rectangle::unionWith(const Rectangle& r) const {
    if (isEmpty()) return r;
    if (r.isEmpty()) return *this;
    double l = std::min(x, r.x), t = std::min(y, r.y);
    return {l, t, std::max(right(), r.right()) - l, std::max(bottom(), r.bottom()) - t};
}

} // namespace rt

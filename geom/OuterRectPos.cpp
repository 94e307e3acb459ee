/*
 * Parses a three-number position record and resolves it to a point against a child's and an
 * owner's width, in C++ or through the published getPos.
 */
#include "geom/OuterRectPos.h"

#include "geom/NumberList.h"
#include "runtime/core/error.h"
#include "runtime/display/geom_values.h"

namespace geom {

std::shared_ptr<OuterRectPos> OuterRectPos::parse(std::string_view text) {
    std::vector<int> n = parseWholeNumbers(text, "outer position");
    if (n.size() != 3)
        throw rt::ArgumentError("an outer position takes three numbers, not " + std::to_string(n.size()));
    return std::make_shared<OuterRectPos>(n[0], n[1], n[2]);
}

// Lock 1 centres the child across the owner, then shifts it: owner 800, child 200 and posX 10 give
// x 310. Lock 5 returns the numbers as they are, and other locks a default point. Neither height
// is used.
rt::Point OuterRectPos::getPos(double childWidth, double, double ownerWidth, double) const {
    switch (lockDirection) {
    case 1: return {(ownerWidth - childWidth) / 2 + posX, double(posY)};
    case 5: return {double(posX), double(posY)};
    default: return {};
    }
}

rt::Value OuterRectPos::getPosValue(double cw, double ch, double ow, double oh) const {
    return rt::pointToValue(rt::PointF(getPos(cw, ch, ow, oh)));
}

VORNA_DEFINE_CLASS(OuterRectPos, "com.brelwick.geom.OuterRectPos") {
    cls.constructor<int, int, int>(3)
        .variable("x", &OuterRectPos::posX)
        .variable("y", &OuterRectPos::posY)
        .variable("lockDirection", &OuterRectPos::lockDirection)
        .method("getPos", &OuterRectPos::getPosValue);
}

} // namespace geom

#pragma once
// A point computed from a child's and an owner's size: x, y and a lock, written in styles
// as exactly three comma-separated numbers.
#include "runtime/core/class_builder.h"
#include "runtime/geom/point.h"

#include <string_view>

namespace geom {

class OuterRectPos : public rt::Object {
    VORNA_OBJECT(OuterRectPos, rt::Object)
public:
    OuterRectPos(int x = 0, int y = 0, int lock = 0) : posX(x), posY(y), lockDirection(lock) {}
    // Raises an ArgumentError unless the text holds exactly three numbers.
    static std::shared_ptr<OuterRectPos> parse(std::string_view text);

    rt::Point getPos(double childWidth, double childHeight, double ownerWidth, double ownerHeight) const;

    int posX, posY, lockDirection;

private:
    rt::Value getPosValue(double cw, double ch, double ow, double oh) const;
};
using OuterRectPosPtr = std::shared_ptr<OuterRectPos>;

} // namespace geom

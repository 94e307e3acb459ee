/*
 * Computes the box inside an owner of a given size from four numbers and a lock type. The lock
 * decides what each number means: a margin, a size or a shift from the centre. Number lists,
 * whether parsed or passed as arguments, go through assign(), which checks their count; the
 * constructor with five integers stores them directly. getInnerRect() changes nothing and does not
 * clamp, so margins larger than the owner give a negative size.
 */
#include "geom/InnerRectangle.h"

#include "geom/LockDirectionTypes.h"
#include "geom/NumberList.h"
#include "runtime/core/error.h"
#include "runtime/display/geom_values.h"

#include <cstdlib>

namespace geom {

InnerRectangle::InnerRectangle(const std::vector<int>& numbers) {
    assign(numbers);
}

InnerRectangle::InnerRectangle(int p1, int p2, int p3, int p4, int lock)
    : para1(p1), para2(p2), para3(p3), para4(p4), lockDirection(lock) {}

InnerRectangle::InnerRectangle(rt::Args args) {
    std::vector<int> numbers;
    // Omitted arguments are dropped instead of read as 0, because assign() tells the forms apart
    // by the count.
    for (const rt::Value& a : args)
        if (!a.isUndefined()) numbers.push_back(a.toInt());
    assign(numbers);
}

void InnerRectangle::assign(const std::vector<int>& n) {
    if (n.size() < 3 || n.size() > 5)
        throw rt::ArgumentError("an inner rectangle takes three to five numbers, not " + std::to_string(n.size()));
    para1 = n[0];
    para2 = n[1];
    para3 = n[2];
    // Three numbers: the third is also the lock.
    para4 = n.size() >= 4 ? n[3] : -9999;
    // {10, 20, 3} gives para3 = 3 and lock 3, four numbers mean UNLOCK, and a fifth is the lock
    // itself.
    lockDirection = n.size() == 3 ? n[2] : n.size() == 5 ? n[4] : LockDirectionTypes::UNLOCK;
}

std::shared_ptr<InnerRectangle> InnerRectangle::parse(std::string_view text) {
    return std::make_shared<InnerRectangle>(parseWholeNumbers(text, "inner rectangle"));
}

rt::Rectangle InnerRectangle::getInnerRect(int ownerWidth, int ownerHeight) const {
    // Working in double keeps halves when centring: (201 - 50) / 2 is 75.5.
    const double W = ownerWidth, H = ownerHeight;
    const double p1 = para1, p2 = para2, p3 = para3, p4 = para4;
    using L = LockDirectionTypes;
    switch (lockDirection) {
    // Four margins: left, right, top, bottom. An owner of 200 by 100 with 10, 20, 5, 15 gives x
    // 10, y 5, width 170, height 80.
    case L::UNLOCK: return {p1, p3, W - p1 - p2, H - p3 - p4};
    // Here p4 is the fixed height, so the box no longer grows with the owner's height.
    case L::LOCK_T: return {p1, p3, W - p1 - p2, p4};
    case L::LOCK_L: return {p1, p3, p2, H - p3 - p4};
    case L::LOCK_R: return {W - p1 - p2, p3, p1, H - p3 - p4};
    case L::LOCK_B: return {p1, H - p3 - p4, W - p1 - p2, p3};
    case L::LOCK_TL: return {p1, p2, W - p3, H - p4};
    case L::NO_SCALE_T: return {(W - p1) / 2 + p4, p3, p1, p2};
    case L::NO_SCALE_B: return {(W - p1) / 2 + p3, H - p4 - p2, p1, p2};
    case L::NO_SCALE_L: return {p1, (H - p4) / 2 + p2, p3, p4};
    // Centred with the box's width (p3), as the component sets are laid out.
    case L::NO_SCALE_R: return {W - p2 - p3, (H - p3) / 2 + p1, p3, p4};
    case L::NO_SCALE_TL: return {p1, p3, p2, p4};
    case L::NO_SCALE_TR: return {W - p1 - p2, p3, p1, p4};
    case L::NO_SCALE_BL: return {p1, H - p4 - p3, p2, p3};
    case L::NO_SCALE_BR: return {W - p1 - p2, H - p4 - p3, p1, p3};
    case L::NO_SCALE_C: return {(W - p2) / 2 + p1, (H - p4) / 2 + p3, p2, p4};
    case L::LOCK_OUTER_DOWN: return {p1, p2, W - p3, std::abs(p4)};
    case L::NO_SCALE_TL2: return {p1, p2, 0, 0};
    // The margins point outwards: 200 by 100 with 10, 20, 5, 15 gives x -10, y -5, width 230,
    // height 120.
    case L::UNLOCK_OUTSIDE: return {-p1, -p3, W + p1 + p2, H + p3 + p4};
    default: return {};
    }
}

bool InnerRectangle::equals(const InnerRectangle* o) const {
    return o && o->para1 == para1 && o->para2 == para2 && o->para3 == para3 && o->para4 == para4 &&
           o->lockDirection == lockDirection;
}

rt::Value InnerRectangle::getInnerRectValue(int w, int h) const {
    return rt::rectToValue(rt::RectF(getInnerRect(w, h)));
}

VORNA_DEFINE_CLASS(InnerRectangle, "com.brelwick.geom.InnerRectangle") {
    // Three of the five arguments are required, which matches the shortest list assign() accepts.
    cls.constructorWithArgs({"int", "int", "int", "int", "int"}, 3)
        .variable("para1", &InnerRectangle::para1)
        .variable("para2", &InnerRectangle::para2)
        .variable("para3", &InnerRectangle::para3)
        .variable("para4", &InnerRectangle::para4)
        .variable("lockDirection", &InnerRectangle::lockDirection)
        .method("getInnerRect", &InnerRectangle::getInnerRectValue);
}

} // namespace geom

#pragma once
// The lock rules of an inner rectangle: how its four numbers place a box in an owner.
namespace geom {

struct LockDirectionTypes {
    static constexpr int UNLOCK_OUTSIDE = -1;
    static constexpr int UNLOCK = 0;
    static constexpr int LOCK_T = 1;
    static constexpr int LOCK_L = 2;
    static constexpr int LOCK_R = 3;
    static constexpr int LOCK_B = 4;
    static constexpr int LOCK_TL = 5;
    static constexpr int LOCK_TR = 6;
    static constexpr int NO_SCALE_T = 9;
    static constexpr int NO_SCALE_B = 10;
    static constexpr int NO_SCALE_L = 11;
    static constexpr int NO_SCALE_R = 12;
    static constexpr int NO_SCALE_TL = 13;
    static constexpr int NO_SCALE_TR = 14;
    static constexpr int NO_SCALE_BL = 15;
    static constexpr int NO_SCALE_BR = 16;
    static constexpr int NO_SCALE_C = 17;
    static constexpr int LOCK_OUTER_DOWN = 18;
    static constexpr int NO_SCALE_TL2 = 19;
};

} // namespace geom

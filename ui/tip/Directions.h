#pragma once
// The sides a tip can take beside its control, and one candidate of the choice.
namespace ui {

struct Directions {
    static constexpr int DIRECTION_T = 0;
    static constexpr int DIRECTION_L = 1;
    static constexpr int DIRECTION_R = 2;
    static constexpr int DIRECTION_B = 3;
    static constexpr int DIRECTION_TL = 4;
    static constexpr int DIRECTION_TR = 5;
    static constexpr int DIRECTION_BL = 6;
    static constexpr int DIRECTION_BR = 7;
};

struct DirectionPos {
    // An axis on which the tip does not fit at all.
    static constexpr int BLOCKED = 1073741823;
    int direction = 0;
    int offsetX = 0;
    int offsetY = 0;
};

} // namespace ui

#pragma once
// The six heroes: which head id stands at which position, and what each head id sends
// to the site and which title of the figure background it raises.
#include <array>
#include <optional>

namespace creation {

struct Hero {
    int headId;
    int sex;   // 0 female, 1 male; the head id modulo 2
    int icon;
    int title; // 1, 3 or 5: the figure background's title1, title3 or title5
};

class HeroTable {
public:
    static constexpr int COUNT = 6;
    // Head ids by position 1 to 6, left to right.
    static constexpr std::array<int, COUNT> HEAD_AT = {2, 1, 4, 3, 6, 5};

    static std::optional<Hero> byHeadId(int headId) {
        static constexpr std::array<int, COUNT> ICONS = {1, 4, 3, 6, 2, 5};
        if (headId < 1 || headId > COUNT) return std::nullopt;
        return Hero{headId, headId % 2, ICONS[headId - 1], (headId - 1) / 2 * 2 + 1};
    }
    static int headAt(int position) { return position >= 1 && position <= COUNT ? HEAD_AT[position - 1] : 0; }
};

} // namespace creation

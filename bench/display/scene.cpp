/*
 * Builds a repeatable benchmark scene from a wanted object count. The count is scaled to panels,
 * texts and bitmaps, and a generator with a fixed seed places them, so equal counts give equal
 * scenes. objectCount adds up what was really made, which rounding can leave off the wanted
 * number.
 */
#include "scene.h"

#include <algorithm>

namespace bench {

size_t Scene::objectCount() const {
    size_t n = panels.size() + texts.size() + bitmaps.size();
    for (auto& p : panels)
        n += p.rects.size();
    return n;
}

Scene makeScene(int objects) {
    Scene s;
    // 280 objects make one unit: 20 panels of 10 rectangles, 40 texts, 20 bitmaps.
    double units = objects / 280.0;
    // Rounded to the nearest, at least one: 300 objects give 21 panels with 210 rectangles, 43
    // texts and 21 bitmaps, 295 in all.
    int panels = std::max(1, int(20 * units + 0.5));
    int texts = std::max(1, int(40 * units + 0.5));
    int bitmaps = std::max(1, int(20 * units + 0.5));
    uint32_t seed = 12345;
    auto rnd = [&](int n) {
        // Unsigned overflow wraps; the low bits, which repeat soonest in such a generator, are
        // shifted out below.
        seed = seed * 1103515245u + 12345u;
        return int((seed >> 8) % uint32_t(n));
    };
    for (int i = 0; i < panels; ++i) {
        PanelSpec p{double(rnd(800)), double(rnd(480)), i < 2, {}};
        for (int r = 0; r < 10; ++r)
            p.rects.push_back({double(r % 5) * 36, double(r / 5) * 46, 80 + double(rnd(40)),
                               40 + double(rnd(20)), 12, 0xFF000000u | uint32_t(rnd(0xFFFFFF)),
                               0xFF000000u | uint32_t(rnd(0xFFFFFF))});
        s.panels.push_back(std::move(p));
    }
    const char* words[] = {"Player level 12", "Gold 4500", "Loading map...", "Harita", "Quest log", "Guild"};
    for (int i = 0; i < texts; ++i)
        s.texts.push_back({double(rnd(900)), double(rnd(570)), words[i % 6]});
    for (int i = 0; i < bitmaps; ++i)
        s.bitmaps.push_back({double(rnd(940)), double(rnd(540)), 48});
    return s;
}

} // namespace bench

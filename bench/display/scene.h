#pragma once
// The benchmark scene: gradient rounded rectangles in panels, text fields,
// bitmaps and two glowing panels, spread over a 1000 x 600 stage. The same
// layout feeds the display tree and the plain Cairo/Pango baseline.
#include <cstdint>
#include <string>
#include <vector>

namespace bench {

struct RectSpec {
    double x, y, w, h, radius;
    uint32_t from, to;
};
struct TextSpec {
    double x, y;
    std::string text;
};
struct BitmapSpec {
    double x, y;
    int size;
};
struct PanelSpec {
    double x, y;
    bool glow;
    std::vector<RectSpec> rects; // relative to the panel
};
struct Scene {
    std::vector<PanelSpec> panels;
    std::vector<TextSpec> texts;
    std::vector<BitmapSpec> bitmaps;
    size_t objectCount() const;
};

// About `objects` display objects in the proportions of the target scene
// (200 rectangles, 20 panels, 40 texts, 20 bitmaps per 280).
Scene makeScene(int objects);

constexpr int kWidth = 1000, kHeight = 600;

} // namespace bench

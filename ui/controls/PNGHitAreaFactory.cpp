/*
 * Scans a picture column by column, then draws one closed shape around the columns found, so
 * transparent holes between a column's top and bottom are covered too.
 */
#include "ui/controls/PNGHitAreaFactory.h"

#include <vector>

namespace ui {

std::shared_ptr<rt::Sprite> PNGHitAreaFactory::drawHitArea(const rt::BitmapData& picture) {
    struct Column {
        int x, top, bottom;
    };
    std::vector<Column> columns;
    for (int x = 0; x < picture.width(); ++x) {
        int top = -1, bottom = -1;
        // Alpha is the top byte, so even a faint pixel counts.
        for (int y = 0; y < picture.height(); ++y)
            if (picture.getPixel32(x, y) >> 24) {
                if (top < 0) top = y;
                bottom = y;
            }
        if (top >= 0) columns.push_back({x, top, bottom});
    }
    auto outline = std::make_shared<rt::Sprite>();
    // A fully transparent picture gives an empty sprite, not null.
    if (columns.empty()) return outline;
    auto& g = outline->graphics();
    g.beginFill(0xFFFFFF, 1);
    g.moveTo(columns.front().x, columns.front().top);
    for (const auto& c : columns) {
        g.lineTo(c.x, c.top);
        g.lineTo(c.x + 1, c.top);
    }
    for (auto it = columns.rbegin(); it != columns.rend(); ++it) {
        // The +1 takes in the whole pixel: one at (3, 5) gives corners from (3, 5) to (4, 6).
        g.lineTo(it->x + 1, it->bottom + 1);
        g.lineTo(it->x, it->bottom + 1);
    }
    g.endFill();
    return outline;
}

} // namespace ui

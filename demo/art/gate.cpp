/*
 * Paints a lit stone gateway under a night sky, from the background forward. The light in the
 * opening comes first, and the wall is then laid over it with a matching hole. For both wall and
 * towers the path is filled, kept, and turned into a clip, so that the mortar lines can be drawn
 * across the full width and still stay on the stone.
 */
#include "demo/art/paint.h"
#include "demo/art/pictures.h"

#include <cmath>
#include <initializer_list>

namespace art {
namespace {

constexpr uint32_t kStone = 0x0B111B;
constexpr uint32_t kStoneEdge = 0x1E3447;

// Adds the outline to the current path without painting, so the caller can fill both towers at
// once and reuse the path as a clip.
void tower(cairo_t* cr, double x, double top, double w, double bottom) {
    cairo_rectangle(cr, x, top, w, bottom - top);
    const int teeth = 4;
    // Four teeth and three gaps share the width in seven equal parts, so the last tooth ends flush
    // with the tower's edge.
    const double tw = w / (teeth * 2 - 1);
    for (int i = 0; i < teeth; ++i)
        cairo_rectangle(cr, x + i * 2 * tw, top - tw * 0.9, tw, tw * 0.9 + 1);
}

// Mortar lines over a stone block, kept inside the current clip.
void courses(cairo_t* cr, double x0, double y0, double x1, double y1, double rowH) {
    setColor(cr, kStoneEdge, 0.35);
    cairo_set_line_width(cr, 1);
    int row = 0;
    for (double y = y0; y < y1; y += rowH, ++row) {
        cairo_move_to(cr, x0, y);
        cairo_line_to(cr, x1, y);
        // Odd rows start one row height further in, half the joint spacing, so the joints
        // alternate as in brickwork. With rowH = 21 they fall at 0, 42, 84 and then at 21, 63,
        // 105.
        const double off = (row % 2) * rowH;
        for (double x = x0 + off; x < x1; x += rowH * 2) {
            cairo_move_to(cr, x, y);
            cairo_line_to(cr, x, std::min(y + rowH, y1));
        }
    }
    cairo_stroke(cr);
}

} // namespace

void drawGate(cairo_t* cr, int w, int h) {
    fillVertical(cr, w, h, 0x050B16, 0x16324A);
    stars(cr, w, h, 220, 7, 0.8);
    glow(cr, w * 0.5, h * 0.62, w * 0.7, h * 0.35, 0x2D6D86, 0.35);
    ridge(cr, w, h, h * 0.66, h * 0.16, 3, 0x0C1A28);
    ridge(cr, w, h, h * 0.74, h * 0.09, 11, 0x08121D);

    const double cx = w * 0.5, ground = h * 0.86;
    const double archW = w * 0.26, archTop = h * 0.40, towerW = w * 0.11;

    // The opening: a cold light from beyond the gate.
    cairo_save(cr);
    cairo_move_to(cr, cx - archW / 2, ground);
    cairo_line_to(cr, cx - archW / 2, archTop + archW / 2);
    // Cairo's y axis points down, so the arc from pi to 2 pi passes over the top. With w = 1000
    // and h = 600 its centre is at y = 370 and its radius 130, which puts the crown at archTop,
    // 240.
    cairo_arc(cr, cx, archTop + archW / 2, archW / 2, M_PI, 2 * M_PI);
    cairo_line_to(cr, cx + archW / 2, ground);
    cairo_close_path(cr);
    cairo_pattern_t* light = cairo_pattern_create_linear(0, archTop, 0, ground);
    addStop(light, 0, 0x0E2A38);
    addStop(light, 0.7, 0x3FA7B0);
    addStop(light, 1, 0x9FE8E4);
    cairo_set_source(cr, light);
    cairo_fill(cr);
    cairo_pattern_destroy(light);
    cairo_restore(cr);

    // Wall, towers and the arch around the opening, as one stone mass.
    cairo_save(cr);
    // Under the even-odd rule the arch inside the rectangle counts twice and becomes a hole. The
    // clip below follows the same rule, so the mortar skips the opening too.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    const double wallTop = archTop - h * 0.05;
    cairo_rectangle(cr, cx - archW / 2 - towerW * 0.6, wallTop, archW + towerW * 1.2, ground - wallTop);
    cairo_move_to(cr, cx - archW / 2, ground);
    cairo_line_to(cr, cx - archW / 2, archTop + archW / 2);
    cairo_arc(cr, cx, archTop + archW / 2, archW / 2, M_PI, 2 * M_PI);
    cairo_line_to(cr, cx + archW / 2, ground);
    cairo_close_path(cr);
    setColor(cr, kStone);
    cairo_fill_preserve(cr);
    cairo_clip(cr);
    courses(cr, 0, wallTop, w, ground, h * 0.035);
    // Besides the clip, this drops the even-odd rule, under which the one-pixel overlap between
    // teeth and tower would turn into gaps.
    cairo_restore(cr);

    cairo_save(cr);
    tower(cr, cx - archW / 2 - towerW * 1.35, h * 0.24, towerW, ground);
    tower(cr, cx + archW / 2 + towerW * 0.35, h * 0.24, towerW, ground);
    setColor(cr, kStone);
    cairo_fill_preserve(cr);
    cairo_clip(cr);
    courses(cr, 0, h * 0.2, w, ground, h * 0.035);
    cairo_restore(cr);

    // Slit windows with a faint glow, and the keystone.
    for (double side : {-1.0, 1.0}) {
        // The middle of a tower: it spans 0.35 to 1.35 tower widths out from the arch, so its
        // centre is at 0.85.
        const double tx = cx + side * (archW / 2 + towerW * 0.85);
        glow(cr, tx, h * 0.36, towerW * 0.35, h * 0.05, 0x51D9D9, 0.35);
        setColor(cr, 0x7FE6E0, 0.8);
        cairo_rectangle(cr, tx - 3, h * 0.33, 6, h * 0.06);
        cairo_fill(cr);
    }
    setColor(cr, kStoneEdge, 0.9);
    // The keystone is sized in pixels and does not scale with the canvas.
    cairo_move_to(cr, cx - 14, archTop - 4);
    cairo_line_to(cr, cx + 14, archTop - 4);
    cairo_line_to(cr, cx + 9, archTop + 22);
    cairo_line_to(cr, cx - 9, archTop + 22);
    cairo_close_path(cr);
    cairo_fill(cr);

    // Ground and the path out of the gate.
    cairo_pattern_t* g = cairo_pattern_create_linear(0, ground, 0, h);
    addStop(g, 0, 0x0A1620);
    addStop(g, 1, 0x03060A);
    cairo_set_source(cr, g);
    cairo_rectangle(cr, 0, ground, w, h - ground);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    cairo_move_to(cr, cx - archW / 2, ground);
    cairo_line_to(cr, cx + archW / 2, ground);
    // The path widens from archW to 2.6 archW at the bottom edge, from 260 to 676 pixels when w =
    // 1000.
    cairo_line_to(cr, cx + archW * 1.3, h);
    cairo_line_to(cr, cx - archW * 1.3, h);
    cairo_close_path(cr);
    cairo_pattern_t* path = cairo_pattern_create_linear(0, ground, 0, h);
    addStop(path, 0, 0x6FC9C8, 0.45);
    addStop(path, 1, 0x6FC9C8, 0.02);
    cairo_set_source(cr, path);
    cairo_fill(cr);
    cairo_pattern_destroy(path);
}

} // namespace art

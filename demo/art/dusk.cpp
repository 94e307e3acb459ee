/*
 * Paints a night landscape with a castle, back to front: sky, moon, horizon glow, ridges, castle,
 * fog, floor and vignette. Later layers cover earlier ones, so the order of the calls is the depth
 * of the picture. Sizes derive from the width and height, mostly through a unit of one hundredth
 * of the height, so the scene scales with the canvas.
 */
#include "demo/art/paint.h"
#include "demo/art/pictures.h"

#include <cmath>

namespace art {
namespace {

// A keep with two towers on a crag, its foot at (x, y), u the size unit.
void castle(cairo_t* cr, double x, double y, double u) {
    // The crag and the blocks go into one path and are filled together in the colour the caller
    // has set. They all run clockwise on screen, so under cairo's default winding rule their
    // overlaps stay solid.
    cairo_move_to(cr, x - 9 * u, y);
    cairo_line_to(cr, x - 6 * u, y - 3 * u);
    cairo_line_to(cr, x + 7 * u, y - 3.4 * u);
    cairo_line_to(cr, x + 11 * u, y);
    cairo_close_path(cr);
    auto block = [&](double bx, double top, double bw, double spire) {
        // The wall ends one pixel below the 3 u line, inside the crag, so no seam shows between
        // them.
        cairo_rectangle(cr, bx, y - top, bw, top - 3 * u + 1);
        cairo_move_to(cr, bx - 0.3 * u, y - top);
        cairo_line_to(cr, bx + bw / 2, y - top - spire);
        cairo_line_to(cr, bx + bw + 0.3 * u, y - top);
        cairo_close_path(cr);
    };
    block(x - 5 * u, 9 * u, 2.2 * u, 3.5 * u);
    block(x - 2.5 * u, 7 * u, 5.5 * u, 1.2 * u);
    block(x + 3.4 * u, 11.5 * u, 2.4 * u, 4.2 * u);
    cairo_fill(cr);
}

void windows(cairo_t* cr, double x, double y, double u) {
    // Offsets right of and above the castle's foot, in units of u: one window in the left tower,
    // two in the keep, two in the right tower. They must follow any change to the blocks in
    // castle().
    const double spots[][2] = {{-4.2, 7.5}, {-0.8, 5.2}, {1.4, 5.4}, {4.3, 9.6}, {4.3, 7.1}};
    for (auto& s : spots) {
        glow(cr, x + s[0] * u, y - s[1] * u, u * 1.4, u * 1.4, 0xFFB347, 0.45);
        setColor(cr, 0xFFD27A);
        cairo_rectangle(cr, x + s[0] * u - 0.18 * u, y - s[1] * u - 0.4 * u, 0.36 * u, 0.8 * u);
        cairo_fill(cr);
    }
}

} // namespace

void drawDusk(cairo_t* cr, int w, int h) {
    const double u = h / 100.0;
    cairo_pattern_t* sky = cairo_pattern_create_linear(0, 0, 0, h);
    addStop(sky, 0, 0x0E0805);
    addStop(sky, 0.45, 0x24110A);
    addStop(sky, 0.66, 0x5A2A12);
    addStop(sky, 0.74, 0x2A140A);
    addStop(sky, 1, 0x0E0805);
    cairo_set_source(cr, sky);
    cairo_paint(cr);
    cairo_pattern_destroy(sky);
    stars(cr, w, h, int(w * h / 9000), 5, 0.55);

    // The moon, low and veiled.
    glow(cr, w * 0.22, h * 0.26, 16 * u, 16 * u, 0xF0DDB0, 0.22);
    setColor(cr, 0xF3E3BE, 0.92);
    cairo_arc(cr, w * 0.22, h * 0.26, 4.2 * u, 0, 2 * M_PI);
    cairo_fill(cr);
    // A smaller disc in a sky colour, shifted up and right, covers the moon past its upper right
    // rim and leaves a crescent at the lower left, 4.2 - (3.7 - 1.79) = 2.29 u thick.
    setColor(cr, 0x24110A, 0.85);
    cairo_arc(cr, w * 0.22 + 1.6 * u, h * 0.26 - 0.8 * u, 3.7 * u, 0, 2 * M_PI);
    cairo_fill(cr);

    // Embers of the horizon behind the ridges.
    glow(cr, w * 0.5, h * 0.7, w * 0.55, 18 * u, 0xE2B860, 0.35);
    ridge(cr, w, h, h * 0.70, 14 * u, 21, 0x1F0E07);
    ridge(cr, w, h, h * 0.77, 9 * u, 4, 0x150A05);

    setColor(cr, 0x0B0503);
    // With h = 600 the castle's unit is 15.6 pixels, so the right spire rises 15.7 units, about
    // 245 pixels, above its foot at 480.
    castle(cr, w * 0.74, h * 0.80, 2.6 * u);
    windows(cr, w * 0.74, h * 0.80, 2.6 * u);

    // Bands of fog drifting over the foreground, and the dark floor.
    for (int i = 0; i < 3; ++i)
        glow(cr, w * (0.25 + 0.3 * i), h * (0.84 + 0.03 * i), w * 0.35, 5 * u, 0xC9A27A, 0.10);
    cairo_pattern_t* floor = cairo_pattern_create_linear(0, h * 0.82, 0, h);
    addStop(floor, 0, 0x0E0805, 0);
    addStop(floor, 1, 0x050302, 1);
    cairo_set_source(cr, floor);
    cairo_rectangle(cr, 0, h * 0.82, w, h * 0.18);
    cairo_fill(cr);
    cairo_pattern_destroy(floor);

    // Vignette towards the stage colour.
    cairo_pattern_t* v = cairo_pattern_create_radial(w / 2.0, h / 2.0, h * 0.3, w / 2.0, h / 2.0, w * 0.7);
    // Inside the inner circle nothing darkens. On a 1000 x 600 canvas a corner lies 583 from the
    // centre, (583 - 180) / (700 - 180) = 0.775 of the way out, so it gets an opacity of about
    // 0.66.
    addStop(v, 0, 0x0E0805, 0);
    addStop(v, 1, 0x0E0805, 0.85);
    cairo_set_source(cr, v);
    cairo_paint(cr);
    cairo_pattern_destroy(v);
}

} // namespace art

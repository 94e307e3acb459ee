#include "demo/art/paint.h"
#include "demo/art/pictures.h"

#include <cmath>

namespace art {
namespace {

struct Pose {
    double bob;      // body lift
    double wing;     // wing angle, radians, 0 = swept back level, positive = raised
    double hind[2];  // hind leg swing
    double fore[2];  // fore leg swing
    double tail;     // tail swing
};

// A gallop: the legs pair up and swing against each other, the wings beat once a cycle.
Pose poseOf(int frame) {
    const double p = frame * 2 * M_PI / 8;
    Pose s;
    s.bob = std::sin(2 * p) * 1.5;
    s.wing = 0.45 + 0.45 * std::sin(p);
    s.hind[0] = 0.75 * std::sin(p);
    s.hind[1] = 0.75 * std::sin(p + 0.6);
    s.fore[0] = 0.8 * std::sin(p + M_PI);
    s.fore[1] = 0.8 * std::sin(p + M_PI + 0.6);
    s.tail = 0.25 * std::sin(p + 1);
    return s;
}

// Leg from (x, y): thigh then shin, swinging by `a`; bent backwards for hind legs.
void leg(cairo_t* cr, double x, double y, double a, double len, bool hind) {
    const double kx = x + std::sin(a) * len, ky = y + std::cos(a) * len;
    const double bend = hind ? -0.9 : 0.7;
    const double b = a + bend * (0.4 + 0.6 * std::max(0.0, std::sin(a + (hind ? 0.8 : -0.8))));
    const double fx = kx + std::sin(b) * len, fy = ky + std::cos(b) * len;
    cairo_move_to(cr, x, y);
    cairo_line_to(cr, kx, ky);
    cairo_line_to(cr, fx, fy);
    cairo_line_to(cr, fx + (hind ? 3 : 4), fy);
}

void bodyPath(cairo_t* cr, const Pose& s) {
    // Lion body.
    cairo_save(cr);
    cairo_translate(cr, 56, 44 + s.bob);
    cairo_rotate(cr, -0.08);
    cairo_scale(cr, 25, 11);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(cr);
    cairo_close_path(cr);
    // Eagle chest, neck and head with its beak and ear tuft.
    const double hy = 24 + s.bob;
    cairo_move_to(cr, 70, 50 + s.bob);
    cairo_curve_to(cr, 84, 48 + s.bob, 86, 36 + s.bob, 88, hy + 6);
    cairo_curve_to(cr, 88, hy - 4, 98, hy - 6, 101, hy);
    // A hooked eagle beak.
    cairo_curve_to(cr, 106, hy - 1, 111, hy + 2, 110, hy + 9);
    cairo_curve_to(cr, 108, hy + 6, 105, hy + 6, 101, hy + 7);
    cairo_curve_to(cr, 96, hy + 12, 90, hy + 16, 84, 40 + s.bob);
    cairo_line_to(cr, 72, 36 + s.bob);
    cairo_close_path(cr);
    cairo_move_to(cr, 90, hy - 2);
    cairo_line_to(cr, 86, hy - 11);
    cairo_line_to(cr, 95, hy - 4);
    cairo_close_path(cr);
    // Tail with its tuft.
    const double ty = 36 + s.bob + s.tail * 14;
    cairo_move_to(cr, 33, 42 + s.bob);
    cairo_curve_to(cr, 24, 40 + s.bob, 18, ty + 6, 12, ty);
    cairo_curve_to(cr, 6, ty - 4, 6, ty + 6, 12, ty + 5);
    cairo_curve_to(cr, 18, ty + 9, 24, 46 + s.bob, 33, 47 + s.bob);
    cairo_close_path(cr);
}

// Feathered wing from its root, raised by `angle`.
void wingPath(cairo_t* cr, const Pose& s, double angle, double scale) {
    cairo_save(cr);
    cairo_translate(cr, 62, 36 + s.bob);
    cairo_rotate(cr, angle);
    cairo_scale(cr, scale, scale);
    cairo_move_to(cr, 8, 2);
    cairo_curve_to(cr, 0, -8, -14, -14, -34, -16);
    for (int i = 0; i < 5; ++i) {
        const double fx = -34 + i * 8, fy = -16 + i * 3.2;
        cairo_line_to(cr, fx + 2, fy + 7);
        cairo_line_to(cr, fx + 8, fy + 3.2);
    }
    cairo_curve_to(cr, 4, -2, 10, 0, 8, 2);
    cairo_close_path(cr);
    cairo_restore(cr);
}

void legsPath(cairo_t* cr, const Pose& s, int which) {
    leg(cr, 40, 48 + s.bob, s.hind[which], 12, true);
    leg(cr, 74, 50 + s.bob, s.fore[which], 11, false);
}

cairo_pattern_t* goldFace(int h) {
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, h);
    addStop(p, 0, 0xFFF2B0);
    addStop(p, 0.55, 0xE2B860);
    addStop(p, 1, 0xB07A28);
    return p;
}

} // namespace

void drawGriffin(cairo_t* cr, int frame, int w, int h) {
    const Pose s = poseOf(frame);
    cairo_save(cr);
    // The figure is drawn on a 120 x 96 grid, its raised wings in the top 16 rows.
    cairo_scale(cr, w / 120.0, h / 96.0);
    cairo_translate(cr, 0, 16);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    const uint32_t outline = 0x2A1606;

    // Far side first, in shadow.
    legsPath(cr, s, 1);
    setColor(cr, outline);
    cairo_set_line_width(cr, 7);
    cairo_stroke_preserve(cr);
    setColor(cr, 0x8A5E22);
    cairo_set_line_width(cr, 4);
    cairo_stroke(cr);
    wingPath(cr, s, s.wing + 0.3, 1.0);
    setColor(cr, outline);
    cairo_set_line_width(cr, 3);
    cairo_stroke_preserve(cr);
    setColor(cr, 0x9A6A2A);
    cairo_fill(cr);

    // Near side: outline everything, then the gold face over it.
    cairo_pattern_t* face = goldFace(80);
    legsPath(cr, s, 0);
    setColor(cr, outline);
    cairo_set_line_width(cr, 7);
    cairo_stroke(cr);
    bodyPath(cr, s);
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    legsPath(cr, s, 0);
    cairo_set_source(cr, face);
    cairo_set_line_width(cr, 4);
    cairo_stroke(cr);
    bodyPath(cr, s);
    cairo_fill(cr);
    wingPath(cr, s, s.wing, 1.15);
    setColor(cr, outline);
    cairo_set_line_width(cr, 3);
    cairo_stroke_preserve(cr);
    cairo_set_source(cr, face);
    cairo_fill(cr);
    cairo_pattern_destroy(face);

    // The eye.
    setColor(cr, outline);
    cairo_arc(cr, 96, 25 + s.bob, 1.4, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_restore(cr);
}

} // namespace art

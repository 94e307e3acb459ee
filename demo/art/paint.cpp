/*
 * Paints the simple elements that the pictures are put together from: gradients, glows, ridges and
 * stars. Colours come in as 0xRRGGBB and go through setColor() or addStop() to Cairo's 0..1
 * channels. The random shapes use a generator seeded by the caller, so a repeated call draws the
 * same picture.
 */
#include "demo/art/paint.h"

#include <cmath>
#include <random>

namespace art {

// 0xE2B860 splits into 226, 184 and 96, each divided by 255.
void setColor(cairo_t* cr, uint32_t rgb, double alpha) {
    cairo_set_source_rgba(cr, ((rgb >> 16) & 255) / 255.0, ((rgb >> 8) & 255) / 255.0, (rgb & 255) / 255.0, alpha);
}

void addStop(cairo_pattern_t* p, double offset, uint32_t rgb, double alpha) {
    cairo_pattern_add_color_stop_rgba(p, offset, ((rgb >> 16) & 255) / 255.0, ((rgb >> 8) & 255) / 255.0,
                                      (rgb & 255) / 255.0, alpha);
}

void fillVertical(cairo_t* cr, int w, int h, uint32_t top, uint32_t bottom) {
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, h);
    addStop(p, 0, top);
    addStop(p, 1, bottom);
    cairo_set_source(cr, p);
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
}

// The scale turns a unit circle and its gradient into an ellipse. Neither radius may be 0, since
// Cairo then puts the context into an error state.
void glow(cairo_t* cr, double cx, double cy, double rx, double ry, uint32_t rgb, double alpha) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx, ry);
    cairo_pattern_t* p = cairo_pattern_create_radial(0, 0, 0, 0, 0, 1);
    addStop(p, 0, rgb, alpha);
    // Makes the light fall off faster than a straight fade would: alpha 0.5 is down to 0.21 here.
    addStop(p, 0.45, rgb, alpha * 0.42);
    addStop(p, 1, rgb, 0);
    cairo_set_source(cr, p);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    cairo_restore(cr);
}

void ridge(cairo_t* cr, int w, int h, double baseY, double amplitude, unsigned seed, uint32_t rgb, double alpha) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> jitter(-1, 1);
    cairo_move_to(cr, 0, h);
    double y = baseY;
    const int steps = 48;
    for (int i = 0; i <= steps; ++i) {
        double x = w * double(i) / steps;
        double wave = std::sin(i * 0.55 + seed) * 0.5 + std::sin(i * 0.21 + seed * 0.3) * 0.5;
        // The wave lies within -1..1, so the line stands 0.10 to 1.00 amplitudes above baseY, and
        // the jitter moves it by up to 0.18 more either way.
        y = baseY - amplitude * (0.55 + 0.45 * wave) + amplitude * 0.18 * jitter(rng);
        cairo_line_to(cr, x, y);
    }
    cairo_line_to(cr, w, h);
    cairo_close_path(cr);
    setColor(cr, rgb, alpha);
    cairo_fill(cr);
}

void stars(cairo_t* cr, int w, int h, int count, unsigned seed, double alpha) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> ux(0, w), uy(0, h * 0.5), ua(0.25, 1), ur(0.5, 1.4);
    for (int i = 0; i < count; ++i) {
        double x = ux(rng), y = uy(rng);
        // Stars fade towards the middle of the picture: at h = 800 one at y = 200 has half its
        // brightness, one at y = 400 none.
        setColor(cr, 0xDCE8F0, alpha * ua(rng) * (1 - y / (h * 0.5)));
        cairo_arc(cr, x, y, ur(rng), 0, 2 * M_PI);
        cairo_fill(cr);
    }
}

} // namespace art

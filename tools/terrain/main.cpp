// Draws the five outskirts terrain pictures of the installation directory
// (terrain/land-1.jpg ... land-5.jpg, 1000 x 1000 pixels each): ground of a different
// kind per land, with patches, tracks and scattered stones, from a fixed seed.
#include "demo/art/encode.h"

#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

namespace {

// Each colour is red, green, blue from 0 to 1, the range cairo takes; the alpha is chosen where
// the colour is used.
struct Land {
    double ground[3];
    double patch[3];
    double track[3];
};

const Land kLands[5] = {
    {{0.33, 0.45, 0.22}, {0.26, 0.38, 0.17}, {0.55, 0.47, 0.32}}, // meadow
    {{0.55, 0.47, 0.30}, {0.48, 0.40, 0.25}, {0.68, 0.60, 0.42}}, // dry steppe
    {{0.24, 0.33, 0.20}, {0.17, 0.26, 0.15}, {0.40, 0.34, 0.25}}, // forest floor
    {{0.62, 0.56, 0.40}, {0.70, 0.63, 0.45}, {0.50, 0.42, 0.30}}, // sand
    {{0.42, 0.42, 0.40}, {0.35, 0.36, 0.35}, {0.55, 0.52, 0.46}}, // stony highland
};

// One generator feeds patches, tracks and stones in turn, so the same seed repeats the picture,
// while an added or dropped draw changes everything painted after it.
void drawLand(cairo_t* cr, const Land& land, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> unit(0, 1);
    cairo_set_source_rgb(cr, land.ground[0], land.ground[1], land.ground[2]);
    cairo_paint(cr);
    for (int i = 0; i < 260; ++i) {
        const double x = unit(rng) * 1000, y = unit(rng) * 1000, r = 20 + unit(rng) * 90;
        cairo_pattern_t* p = cairo_pattern_create_radial(x, y, 0, x, y, r);
        // The gradient falls from 0.55 opacity at the centre to 0 at the rim, so overlapping
        // patches blend without visible edges.
        cairo_pattern_add_color_stop_rgba(p, 0, land.patch[0], land.patch[1], land.patch[2], 0.55);
        cairo_pattern_add_color_stop_rgba(p, 1, land.patch[0], land.patch[1], land.patch[2], 0);
        cairo_set_source(cr, p);
        cairo_arc(cr, x, y, r, 0, 2 * M_PI);
        cairo_fill(cr);
        cairo_pattern_destroy(p);
    }
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    for (int t = 0; t < 3; ++t) {
        double x = unit(rng) * 1000, y = 0;
        cairo_move_to(cr, x, y);
        // Each step goes 60 to 140 down and at most 80 sideways. The loop ends only at or past the
        // bottom edge, so a track crosses the whole picture in 8 to 17 segments.
        while (y < 1000) {
            x += (unit(rng) - 0.5) * 160;
            y += 60 + unit(rng) * 80;
            cairo_line_to(cr, x, y);
        }
        cairo_set_source_rgba(cr, land.track[0], land.track[1], land.track[2], 0.7);
        cairo_set_line_width(cr, 14 + unit(rng) * 10);
        // The stroke also clears the path; otherwise the next track would draw this one again.
        cairo_stroke(cr);
    }
    for (int i = 0; i < 400; ++i) {
        const double x = unit(rng) * 1000, y = unit(rng) * 1000, r = 1.5 + unit(rng) * 3.5;
        const double shade = 0.35 + unit(rng) * 0.3;
        // Slightly less blue makes the grey a little warm.
        cairo_set_source_rgba(cr, shade, shade, shade * 0.95, 0.8);
        cairo_arc(cr, x, y, r, 0, 2 * M_PI);
        cairo_fill(cr);
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: terrain OUTPUT_DIR\n");
        return 2;
    }
    const std::filesystem::path out = argv[1];
    std::filesystem::create_directories(out);
    for (int i = 0; i < 5; ++i) {
        cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1000, 1000);
        cairo_t* cr = cairo_create(s);
        // The lands get the seeds 1701 to 1705, so their layouts differ as well as their colours.
        drawLand(cr, kLands[i], 1701u + unsigned(i));
        cairo_destroy(cr);
        const std::string file = (out / ("land-" + std::to_string(i + 1) + ".jpg")).string();
        const bool ok = art::writeJpeg(s, file, 85);
        // Released before the result is tested, so the failure path frees the surface too.
        cairo_surface_destroy(s);
        if (!ok) {
            std::fprintf(stderr, "terrain: cannot write %s\n", file.c_str());
            return 1;
        }
    }
    return 0;
}

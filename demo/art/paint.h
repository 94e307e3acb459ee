#pragma once
// Small drawing helpers shared by the pictures of the loading art.
#include <cairo.h>

#include <cstdint>

namespace art {

// 0xRRGGBB with an alpha.
void setColor(cairo_t* cr, uint32_t rgb, double alpha = 1);
void addStop(cairo_pattern_t* p, double offset, uint32_t rgb, double alpha = 1);
// A vertical gradient over the whole surface, top colour to bottom colour.
void fillVertical(cairo_t* cr, int w, int h, uint32_t top, uint32_t bottom);
// A soft radial glow of one colour: full alpha at the centre, nothing at the radii.
void glow(cairo_t* cr, double cx, double cy, double rx, double ry, uint32_t rgb, double alpha);
// A jagged ridge line from left to right, filled down to the bottom.
void ridge(cairo_t* cr, int w, int h, double baseY, double amplitude, unsigned seed, uint32_t rgb,
           double alpha = 1);
// Pin-point stars over the upper part of the picture.
void stars(cairo_t* cr, int w, int h, int count, unsigned seed, double alpha);

} // namespace art

/*
 * Draws the heroes and the pieces of their selection screen: full figures, round heads, head
 * plates, rings, lights and the hall behind them. A head id picks both looks and build: successive
 * pairs are warrior, archer and mage, and the odd id of a pair is the man. Figure and round head
 * share face(), and the colours come from callingOf(), so the pictures of one id match. Shapes are
 * layered back to front, and several helpers leave a path behind for the caller to use or clear.
 */
#include "demo/art/heroes.h"

#include "demo/art/paint.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace art {
namespace {

// The colours of one calling as 0xRRGGBB: cloth, its shaded end, edging, and the halo.
struct Calling {
    uint32_t main, dark, trim, glowColour;
};

Calling callingOf(int headId) {
    // Ids 1 and 2 give 0, 3 and 4 give 1, 5 and 6 give 2. Integer division truncates, so 0 also
    // falls to the warrior, and ids above 6 end up as mages. The tests on headId <= 2 and headId
    // >= 5 further down rely on the same pairing.
    switch ((headId - 1) / 2) {
    case 0: return {0x9A2A22, 0x4A120E, 0xD8B25A, 0xFF7040}; // warrior: red and steel
    case 1: return {0x3F7A34, 0x1C3A18, 0xC8A060, 0x90FF70}; // archer: green and leather
    default: return {0x3A3A9A, 0x1A1848, 0xB8C8FF, 0x70A8FF}; // mage: blue and silver
    }
}

bool isMan(int headId) { return headId % 2 == 1; }

// Adds an ellipse to the path by drawing a unit circle under a scaled matrix. The matrix is
// restored before the caller paints, so a stroke keeps an even width. Both radii must be non-zero,
// as cairo rejects a zero scale. If the path already has a current point, the arc is joined to it
// by a straight line, which encloses no area between two filled ellipses but would show in a
// stroke.
void ellipse(cairo_t* cr, double cx, double cy, double rx, double ry) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx, ry);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(cr);
}

// Fills the current path and keeps it, so that the caller can stroke its edge; a caller that
// doesn't must clear it before starting another shape. Beyond y0 and y1 the end colours continue.
void verticalFill(cairo_t* cr, double y0, double y1, uint32_t top, uint32_t bottom) {
    cairo_pattern_t* p = cairo_pattern_create_linear(0, y0, 0, y1);
    addStop(p, 0, top);
    addStop(p, 1, bottom);
    cairo_set_source(cr, p);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(p);
}

// A face centred at (cx, cy) with radius r: skin, hair, eyes.
void face(cairo_t* cr, int headId, double cx, double cy, double r) {
    const bool man = isMan(headId);
    const uint32_t hair = headId <= 2 ? 0x5A3418 : headId <= 4 ? 0xC89040 : 0x2A2A30;
    if (!man) { // long hair behind the face
        setColor(cr, hair);
        cairo_move_to(cr, cx - r * 1.05, cy - r * 0.2);
        cairo_curve_to(cr, cx - r * 1.3, cy + r * 1.4, cx - r * 0.6, cy + r * 1.8, cx, cy + r * 1.6);
        cairo_curve_to(cr, cx + r * 0.6, cy + r * 1.8, cx + r * 1.3, cy + r * 1.4, cx + r * 1.05, cy - r * 0.2);
        cairo_close_path(cr);
        cairo_fill(cr);
    }
    ellipse(cr, cx, cy, r * 0.82, r);
    // The inner circle sits up and to the left, so the skin looks lit from there.
    cairo_pattern_t* skin = cairo_pattern_create_radial(cx - r * 0.3, cy - r * 0.3, r * 0.1, cx, cy, r * 1.1);
    addStop(skin, 0, 0xF6D2B0);
    addStop(skin, 1, 0xC88E6A);
    cairo_set_source(cr, skin);
    cairo_fill(cr);
    cairo_pattern_destroy(skin);
    // Hair on top.
    setColor(cr, hair);
    cairo_move_to(cr, cx - r * 0.86, cy - r * 0.1);
    // The first curve goes over the crown and the second comes back along the hairline, leaving
    // the forehead free.
    cairo_curve_to(cr, cx - r * 0.9, cy - r * 1.25, cx + r * 0.9, cy - r * 1.25, cx + r * 0.86, cy - r * 0.1);
    cairo_curve_to(cr, cx + r * 0.5, cy - r * 0.6, cx - r * 0.5, cy - r * 0.6, cx - r * 0.86, cy - r * 0.1);
    cairo_fill(cr);
    // Eyes and mouth.
    setColor(cr, 0x20140C);
    for (double side : {-1.0, 1.0}) {
        ellipse(cr, cx + side * r * 0.32, cy + r * 0.05, r * 0.09, r * (man ? 0.07 : 0.1));
        cairo_fill(cr);
    }
    // The floor of one pixel keeps the mouth visible on small faces: r = 10 would give 0.6.
    cairo_set_line_width(cr, std::max(1.0, r * 0.06));
    setColor(cr, man ? 0x7A4030 : 0xB03848);
    cairo_move_to(cr, cx - r * 0.22, cy + r * 0.5);
    cairo_curve_to(cr, cx - r * 0.08, cy + r * 0.6, cx + r * 0.08, cy + r * 0.6, cx + r * 0.22, cy + r * 0.5);
    cairo_stroke(cr);
    if (man && headId <= 2) { // the warrior's beard
        setColor(cr, hair, 0.85);
        cairo_move_to(cr, cx - r * 0.7, cy + r * 0.3);
        cairo_curve_to(cr, cx - r * 0.5, cy + r * 1.2, cx + r * 0.5, cy + r * 1.2, cx + r * 0.7, cy + r * 0.3);
        cairo_curve_to(cr, cx + r * 0.4, cy + r * 0.75, cx - r * 0.4, cy + r * 0.75, cx - r * 0.7, cy + r * 0.3);
        cairo_fill(cr);
    }
    if (headId >= 5) { // the mage's circlet
        setColor(cr, 0xB8C8FF);
        cairo_set_line_width(cr, std::max(1.0, r * 0.08));
        cairo_move_to(cr, cx - r * 0.8, cy - r * 0.45);
        cairo_curve_to(cr, cx - r * 0.3, cy - r * 0.6, cx + r * 0.3, cy - r * 0.6, cx + r * 0.8, cy - r * 0.45);
        cairo_stroke(cr);
        setColor(cr, 0x70E0FF);
        // The stone sits on the band: at its middle the curve's height is (2 * 0.45 + 6 * 0.6) / 8
        // = 0.5625 r above the centre.
        ellipse(cr, cx, cy - r * 0.56, r * 0.1, r * 0.1);
        cairo_fill(cr);
    }
}

// Places the weapon by fractions of the canvas that match the hands in drawHeroBody(), so the two
// have to change together.
void weapon(cairo_t* cr, int headId, double w, double h, const Calling& c) {
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    switch ((headId - 1) / 2) {
    case 0: // a long sword held upright at the right
        setColor(cr, 0xD8DCE4);
        cairo_move_to(cr, w * 0.80, h * 0.12);
        cairo_line_to(cr, w * 0.84, h * 0.16);
        cairo_line_to(cr, w * 0.84, h * 0.62);
        cairo_line_to(cr, w * 0.76, h * 0.62);
        cairo_line_to(cr, w * 0.76, h * 0.16);
        cairo_close_path(cr);
        cairo_fill(cr);
        setColor(cr, c.trim);
        cairo_rectangle(cr, w * 0.70, h * 0.62, w * 0.20, h * 0.025);
        cairo_fill(cr);
        cairo_rectangle(cr, w * 0.785, h * 0.645, w * 0.03, h * 0.09);
        cairo_fill(cr);
        break;
    case 1: // a bow at the left
        setColor(cr, 0x7A4A20);
        cairo_set_line_width(cr, w * 0.035);
        // The angles lie evenly about pi, so the bow bulges to the left and its ends are one above
        // the other. The radius depends on h alone, which keeps the arc circular on any canvas
        // shape.
        cairo_arc(cr, w * 0.36, h * 0.45, h * 0.26, M_PI * 0.62, M_PI * 1.38);
        cairo_stroke(cr);
        setColor(cr, 0xF0E8D0, 0.9);
        cairo_set_line_width(cr, 1.5);
        // The string joins the arc's two end points, computed from the same centre, radius and
        // angles. With h = 600 they lie 57 pixels left of the centre and 145 below and above it.
        cairo_move_to(cr, w * 0.36 + h * 0.26 * std::cos(M_PI * 0.62), h * 0.45 + h * 0.26 * std::sin(M_PI * 0.62));
        cairo_line_to(cr, w * 0.36 + h * 0.26 * std::cos(M_PI * 1.38), h * 0.45 + h * 0.26 * std::sin(M_PI * 1.38));
        cairo_stroke(cr);
        break;
    default: // a staff with a glowing stone
        setColor(cr, 0x5A3A20);
        cairo_set_line_width(cr, w * 0.03);
        cairo_move_to(cr, w * 0.82, h * 0.14);
        cairo_line_to(cr, w * 0.80, h * 0.95);
        cairo_stroke(cr);
        // The halo goes first so that the pale stone stays crisp on top.
        glow(cr, w * 0.82, h * 0.12, w * 0.12, w * 0.12, c.glowColour, 0.9);
        setColor(cr, 0xE0F4FF);
        ellipse(cr, w * 0.82, h * 0.12, w * 0.03, w * 0.03);
        cairo_fill(cr);
        break;
    }
}

} // namespace

void drawHeroBody(cairo_t* cr, int headId, int wi, int hi) {
    const double w = wi, h = hi;
    const Calling c = callingOf(headId);
    const bool man = isMan(headId);
    glow(cr, w * 0.5, h * 0.55, w * 0.5, h * 0.5, c.glowColour, 0.25);
    // Shadow on the floor.
    setColor(cr, 0x000000, 0.35);
    ellipse(cr, w * 0.5, h * 0.965, w * 0.3, h * 0.025);
    cairo_fill(cr);
    // Half-widths as fractions of the canvas width, measured from the middle: a man's shoulders
    // span 44 percent of it, a woman's 34.
    const double shoulder = man ? 0.22 : 0.17, waist = man ? 0.14 : 0.1, hem = man ? 0.2 : 0.27;
    // Legs.
    setColor(cr, c.dark);
    cairo_rectangle(cr, w * 0.41, h * 0.62, w * 0.075, h * 0.33);
    cairo_rectangle(cr, w * 0.515, h * 0.62, w * 0.075, h * 0.33);
    cairo_fill(cr);
    // Body: shoulders to the hem of a tunic or robe.
    cairo_move_to(cr, w * (0.5 - shoulder), h * 0.27);
    cairo_curve_to(cr, w * (0.5 - shoulder), h * 0.22, w * (0.5 + shoulder), h * 0.22, w * (0.5 + shoulder), h * 0.27);
    cairo_line_to(cr, w * (0.5 + waist), h * 0.46);
    // A mage's robe reaches 0.92 h and hides the legs almost down to their ends at 0.95 h; the
    // other tunics stop at 0.68 h.
    cairo_line_to(cr, w * (0.5 + hem), h * (headId >= 5 ? 0.92 : 0.68));
    cairo_line_to(cr, w * (0.5 - hem), h * (headId >= 5 ? 0.92 : 0.68));
    cairo_line_to(cr, w * (0.5 - waist), h * 0.46);
    cairo_close_path(cr);
    verticalFill(cr, h * 0.22, h * 0.9, c.main, c.dark);
    setColor(cr, c.trim);
    cairo_set_line_width(cr, 2);
    // Uses the outline that verticalFill() kept, and clears it before the belt is added.
    cairo_stroke(cr);
    // Belt.
    setColor(cr, c.trim);
    cairo_rectangle(cr, w * (0.5 - waist - 0.01), h * 0.45, w * (waist * 2 + 0.02), h * 0.025);
    cairo_fill(cr);
    // Arms.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_width(cr, w * (man ? 0.075 : 0.06));
    setColor(cr, c.main);
    cairo_move_to(cr, w * (0.5 - shoulder + 0.02), h * 0.28);
    cairo_line_to(cr, w * 0.28, h * 0.52);
    cairo_move_to(cr, w * (0.5 + shoulder - 0.02), h * 0.28);
    cairo_line_to(cr, w * 0.76, h * 0.5);
    cairo_stroke(cr);
    setColor(cr, 0xE8BE98);
    ellipse(cr, w * 0.28, h * 0.53, w * 0.035, w * 0.035);
    ellipse(cr, w * 0.77, h * 0.51, w * 0.035, w * 0.035);
    cairo_fill(cr);
    if (headId <= 2) { // pauldrons
        setColor(cr, 0xB8BCC8);
        for (double side : {-1.0, 1.0}) {
            ellipse(cr, w * (0.5 + side * shoulder), h * 0.265, w * 0.07, h * 0.03);
            cairo_fill(cr);
        }
    }
    // Drawn after the arms and hands, so the sword and staff pass in front of the right hand.
    weapon(cr, headId, w, h, c);
    // Neck and head.
    setColor(cr, 0xD8A880);
    cairo_rectangle(cr, w * 0.47, h * 0.17, w * 0.06, h * 0.06);
    cairo_fill(cr);
    // The head's radius follows the width but its position the height. At 300 x 600 the chin lands
    // at 72 + 30 = 102, exactly the top of the neck; other proportions make them overlap or part.
    face(cr, headId, w * 0.5, h * 0.12, w * 0.1);
}

void drawHeroHead(cairo_t* cr, int headId, int size) {
    const double s = size;
    cairo_save(cr);
    ellipse(cr, s / 2, s / 2, s / 2, s / 2);
    // Limits the portrait to the circle inscribed in the square, until the restore at the end.
    cairo_clip(cr);
    const Calling c = callingOf(headId);
    // Shoulders below the face.
    setColor(cr, c.main);
    // The ellipse is centred below the canvas and its top, 1.05 - 0.32 = 0.73 of the size, meets
    // the chin at 0.46 + 0.27.
    ellipse(cr, s / 2, s * 1.05, s * 0.48, s * 0.32);
    cairo_fill(cr);
    face(cr, headId, s / 2, s * 0.46, s * 0.27);
    cairo_restore(cr);
}

void drawHeadPlate(cairo_t* cr, int headId, int size) {
    const double s = size;
    const Calling c = callingOf(headId);
    // The inset of 2 leaves room for half of the 3-pixel edge: at size 100 the stroke ends at 48 +
    // 1.5 = 49.5, inside the canvas. The size must be above 4.
    ellipse(cr, s / 2, s / 2, s / 2 - 2, s / 2 - 2);
    cairo_pattern_t* p = cairo_pattern_create_radial(s / 2, s * 0.4, s * 0.05, s / 2, s / 2, s / 2);
    addStop(p, 0, c.main);
    addStop(p, 1, c.dark);
    cairo_set_source(cr, p);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(p);
    setColor(cr, c.trim);
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
}

void drawHeadRing(cairo_t* cr, int headId, int size) {
    const double s = size;
    glow(cr, s / 2, s / 2, s / 2, s / 2, callingOf(headId).glowColour, 0.55);
    setColor(cr, 0xFFF0C0, 0.95);
    cairo_set_line_width(cr, 3);
    // Inset by 12 so that the glow shows outside the ring as well; the size must be above 24.
    ellipse(cr, s / 2, s / 2, s / 2 - 12, s / 2 - 12);
    cairo_stroke(cr);
}

void drawHeadLight(cairo_t* cr, int headId, int w, int h) {
    const Calling c = callingOf(headId);
    glow(cr, w / 2.0, h / 2.0, w / 2.0, h / 2.0, c.glowColour, 0.6);
    // A smaller white glow over the coloured one gives the light a bright core.
    glow(cr, w / 2.0, h / 2.0, w / 5.0, h / 4.0, 0xFFFFFF, 0.5);
}

void drawCreationHall(cairo_t* cr, int w, int h) {
    fillVertical(cr, w, h, 0x0C0A1C, 0x2A1A10);
    stars(cr, w, h / 2, 160, 19, 0.7);
    glow(cr, w * 0.53, h * 0.38, w * 0.32, h * 0.42, 0xE0A050, 0.28);
    ridge(cr, w, h, h * 0.55, h * 0.06, 7, 0x1A1420, 1);
    // The floor, with a round dais for the chosen hero.
    cairo_rectangle(cr, 0, h * 0.58, w, h * 0.42);
    verticalFill(cr, h * 0.58, h, 0x2A1E16, 0x120C08);
    // verticalFill() keeps the floor's rectangle in the path; without this the stroke below would
    // outline it along with the dais.
    cairo_new_path(cr);
    setColor(cr, 0xC8A060, 0.5);
    cairo_set_line_width(cr, 2);
    ellipse(cr, w * 0.52, h * 0.57, w * 0.13, h * 0.04);
    cairo_stroke(cr);
    // Pillars at both sides.
    for (double x : {w * 0.2, w * 0.84}) {
        // The pillars are 52 pixels wide at any canvas size and end at 0.6 h, slightly below the
        // floor's edge at 0.58 h, so they have to be drawn after the floor.
        cairo_rectangle(cr, x - 26, h * 0.1, 52, h * 0.5);
        verticalFill(cr, h * 0.1, h * 0.6, 0x3A2C24, 0x16100C);
        cairo_new_path(cr);
        setColor(cr, 0xC8A060, 0.6);
        // The bands at head and foot stand out 8 pixels on both sides of the shaft.
        cairo_rectangle(cr, x - 34, h * 0.1, 68, 12);
        cairo_rectangle(cr, x - 34, h * 0.6 - 12, 68, 12);
        cairo_fill(cr);
    }
}

} // namespace art

/*
 * Draws the word "Vorna" in gold letters above a tapering rule with a diamond at its middle,
 * placed and sized from w and h apart from a few fixed pixel widths. drawLogo() first lets Pango
 * lay out and measure the text, then paints halo, outline and face from one path, and last the
 * ornament. diamond() only builds a path and gold() only builds a gradient; drawLogo() does the
 * painting with both.
 */
#include "demo/art/paint.h"
#include "demo/art/pictures.h"

#include <pango/pangocairo.h>

#include <cmath>
#include <initializer_list>

namespace art {
namespace {

// Leaves the outline in the current path, so the caller can stroke it, fill it or do both.
void diamond(cairo_t* cr, double cx, double cy, double rx, double ry) {
    cairo_move_to(cr, cx - rx, cy);
    cairo_line_to(cr, cx, cy - ry);
    cairo_line_to(cr, cx + rx, cy);
    cairo_line_to(cr, cx, cy + ry);
    cairo_close_path(cr);
}

// The caller owns the returned pattern. It may be destroyed right after cairo_set_source(),
// because the context holds its own reference.
cairo_pattern_t* gold(double top, double bottom) {
    cairo_pattern_t* p = cairo_pattern_create_linear(0, top, 0, bottom);
    addStop(p, 0, 0xFFF2B0);
    addStop(p, 0.5, 0xE2B860);
    addStop(p, 1, 0xB07A28);
    return p;
}

} // namespace

void drawLogo(cairo_t* cr, int w, int h) {
    PangoLayout* layout = pango_cairo_create_layout(cr);
    PangoFontDescription* font = pango_font_description_from_string("DejaVu Serif Bold");
    // Pango takes the absolute size in its own units, hence PANGO_SCALE; at h = 300 the font is
    // 168 pixels.
    pango_font_description_set_absolute_size(font, h * 0.56 * PANGO_SCALE);
    pango_layout_set_font_description(layout, font);
    PangoAttrList* attrs = pango_attr_list_new();
    pango_attr_list_insert(attrs, pango_attr_letter_spacing_new(int(h * 0.03 * PANGO_SCALE)));
    pango_layout_set_attributes(layout, attrs);
    pango_layout_set_text(layout, "Vorna", -1);
    PangoRectangle ink, logical;
    pango_layout_get_pixel_extents(layout, &ink, &logical);
    // The ink box is what is centred, not the logical box with its side bearings. Taking off ink.x
    // and ink.y turns the place of the visible letters into that of the layout's origin.
    const double tx = (w - ink.width) / 2.0 - ink.x;
    const double ty = h * 0.38 - ink.height / 2.0 - ink.y;
    const double textTop = ty + ink.y, textBottom = ty + ink.y + ink.height;

    cairo_move_to(cr, tx, ty);
    pango_cairo_layout_path(cr, layout);
    // A dark halo, then the outline, then the gold face.
    cairo_save(cr);
    // At h = 300 the strokes are 30, 24, 18 and 12 pixels wide. They overlap, so the halo grows
    // darker towards the letters.
    for (int i = 4; i >= 1; --i) {
        setColor(cr, 0x0E0805, 0.18);
        cairo_set_line_width(cr, h * 0.02 * i + 6);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_stroke_preserve(cr);
    }
    setColor(cr, 0x2A1606);
    cairo_set_line_width(cr, h * 0.025);
    cairo_stroke_preserve(cr);
    cairo_pattern_t* face = gold(textTop, textBottom);
    cairo_set_source(cr, face);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(face);
    // A thin light edge on the upper half.
    cairo_clip(cr);
    setColor(cr, 0xFFF8DC, 0.55);
    cairo_set_line_width(cr, 2);
    // The clip used up the path, so the letters are laid out again, 1.5 pixels higher; the clip
    // keeps this stroke inside the gold face.
    cairo_move_to(cr, tx, ty - 1.5);
    pango_cairo_layout_path(cr, layout);
    cairo_stroke(cr);
    cairo_restore(cr);

    // The rule beneath: tapering lines to a central diamond.
    const double ry = h * 0.80, half = w * 0.40, cx = w / 2.0;
    // The sign mirrors one arm to both sides: at w = 900 they end at x = 90 and x = 810.
    for (double side : {-1.0, 1.0}) {
        cairo_pattern_t* fade = cairo_pattern_create_linear(cx, 0, cx + side * half, 0);
        addStop(fade, 0, 0xE2B860, 1);
        addStop(fade, 1, 0xE2B860, 0);
        cairo_set_source(cr, fade);
        cairo_move_to(cr, cx + side * h * 0.07, ry - 2);
        cairo_line_to(cr, cx + side * half, ry);
        cairo_line_to(cr, cx + side * h * 0.07, ry + 2);
        cairo_close_path(cr);
        cairo_fill(cr);
        cairo_pattern_destroy(fade);
        diamond(cr, cx + side * half * 0.55, ry, h * 0.025, h * 0.025);
        setColor(cr, 0xE2B860, 0.8);
        cairo_fill(cr);
    }
    diamond(cr, cx, ry, h * 0.06, h * 0.075);
    setColor(cr, 0x2A1606);
    cairo_set_line_width(cr, 3);
    // Stroked before the fill, so that the gem covers the inner half of the outline.
    cairo_stroke_preserve(cr);
    cairo_pattern_t* gem = gold(ry - h * 0.075, ry + h * 0.075);
    cairo_set_source(cr, gem);
    cairo_fill(cr);
    cairo_pattern_destroy(gem);

    pango_attr_list_unref(attrs);
    pango_font_description_free(font);
    g_object_unref(layout);
}

} // namespace art

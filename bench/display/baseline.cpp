// The plain Cairo and Pango program the renderer is measured against: the same
// rectangles, texts and bitmaps drawn directly, without a display tree.
#include "baseline.h"
#include "scene.h"

#include <benchmark/benchmark.h>
#include <cairo.h>
#include <pango/pangocairo.h>

#include <cmath>

namespace {

// Only builds the path; the caller sets the source and fills. cairo_arc joins each quarter circle
// to the end of the last by a straight line, which gives the four edges, and the new sub-path
// keeps out a line from an earlier point.
void roundRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

// Takes 0xRRGGBB into Cairo's 0 to 1 range; the top byte is ignored, so 0xFF000000 comes out as
// black.
void rgb(uint32_t c, double& r, double& g, double& b) {
    r = ((c >> 16) & 255) / 255.0, g = ((c >> 8) & 255) / 255.0, b = (c & 255) / 255.0;
}

} // namespace

namespace bench {

// layouts[i] belongs to scene.texts[i], and draw relies on that order. The raw handles are owned
// here and released by ~Baseline.
struct Baseline::Impl {
    Scene scene;
    cairo_surface_t* target;
    cairo_t* cr;
    PangoFontDescription* font;
    std::vector<PangoLayout*> layouts;
    cairo_surface_t* pic;
};

Baseline::Baseline(const Scene& scene) : impl_(new Impl{scene, nullptr, nullptr, nullptr, {}, nullptr}) {
    Impl& s = *impl_;
    s.target = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
    s.cr = cairo_create(s.target);
    // Layouts and pictures are made once, as any program would keep them.
    s.font = pango_font_description_from_string("DejaVu Sans 13px");
    for (auto& t : s.scene.texts) {
        PangoLayout* l = pango_cairo_create_layout(s.cr);
        pango_layout_set_font_description(l, s.font);
        pango_layout_set_text(l, t.text.c_str(), -1);
        s.layouts.push_back(l);
    }
    s.pic = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 48, 48);
    cairo_t* p = cairo_create(s.pic);
    cairo_set_source_rgb(p, 0.2, 0.6, 0.3);
    cairo_paint(p);
    cairo_destroy(p);
}

Baseline::~Baseline() {
    for (auto* l : impl_->layouts)
        g_object_unref(l);
    pango_font_description_free(impl_->font);
    cairo_surface_destroy(impl_->pic);
    cairo_destroy(impl_->cr);
    cairo_surface_destroy(impl_->target);
}

// White first covers the last frame, then panels, texts and bitmaps go over one another in that
// order.
void Baseline::draw() {
    Impl& s = *impl_;
    cairo_t* cr = s.cr;
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    for (auto& p : s.scene.panels)
        for (auto& r : p.rects) {
            double x = p.x + r.x, y = p.y + r.y;
            // Gradient points are in the target's coordinates, so each rectangle needs its own
            // pattern, running from its left edge to its right.
            cairo_pattern_t* g = cairo_pattern_create_linear(x, y, x + r.w, y);
            double cr_, cg, cb;
            rgb(r.from, cr_, cg, cb);
            cairo_pattern_add_color_stop_rgb(g, 0, cr_, cg, cb);
            rgb(r.to, cr_, cg, cb);
            cairo_pattern_add_color_stop_rgb(g, 1, cr_, cg, cb);
            roundRect(cr, x, y, r.w, r.h, r.radius);
            cairo_set_source(cr, g);
            cairo_fill(cr);
            // The context holds its own reference to the source, so this drops only ours.
            cairo_pattern_destroy(g);
        }
    for (size_t i = 0; i < s.scene.texts.size(); ++i) {
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_move_to(cr, s.scene.texts[i].x + 2, s.scene.texts[i].y + 2);
        pango_cairo_show_layout(cr, s.layouts[i]);
    }
    for (auto& b : s.scene.bitmaps) {
        // Outside the picture the source is transparent by default, so painting the whole surface
        // marks only its 48 x 48 area.
        cairo_set_source_surface(cr, s.pic, b.x, b.y);
        cairo_paint(cr);
    }
    // Pending drawing must reach the pixels before they are read directly.
    cairo_surface_flush(s.target);
    benchmark::DoNotOptimize(cairo_image_surface_get_data(s.target));
}

} // namespace bench

namespace {

void BM_BaselineCairoPango(benchmark::State& state) {
    bench::Scene scene = bench::makeScene(int(state.range(0)));
    bench::Baseline baseline(scene);
    for (auto _ : state)
        baseline.draw();
    state.counters["objects"] = double(scene.objectCount());
}
BENCHMARK(BM_BaselineCairoPango)->Arg(300)->Arg(600)->Arg(1200)->Unit(benchmark::kMillisecond);

} // namespace

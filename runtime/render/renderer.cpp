#include "runtime/render/renderer.h"

#include "runtime/display/container.h"
#include "runtime/display/filters.h"
#include "runtime/display/stage.h"

#include <cmath>

namespace rt {

// The picture of a filtered or cached subtree, valid for one render version and
// one linear part of the matrix (and sub-pixel offset).
struct DisplayObject::RasterCache {
    cairo_surface_t* surface = nullptr;
    uint64_t version = 0;
    double a = 0, b = 0, c = 0, d = 0, fx = 0, fy = 0;
    int left = 0, top = 0; // picture origin relative to the floor of the matrix offset
    ~RasterCache() {
        if (surface) cairo_surface_destroy(surface);
    }
};

namespace render {

namespace {
Stats statsNow;

// Pictures larger than this are drawn uncached, clipped to what is visible.
constexpr double kMaxCachePixels = 4096.0 * 4096.0;

struct Frame {
    cairo_t* cr;
    RectF clip; // in cr's user space at entry
    bool smoothing;
    // cr's CTM at entry; every matrix below is relative to it.
    cairo_matrix_t base;
};

void setMatrix(const Frame& f, const Affine& m) {
    cairo_matrix_t mm = {m.a, m.b, m.c, m.d, m.tx, m.ty};
    cairo_matrix_t out;
    cairo_matrix_multiply(&out, &mm, &f.base);
    cairo_set_matrix(f.cr, &out);
}

void filterPadding(const DisplayObject& o, int& l, int& t, int& r, int& b) {
    l = t = r = b = 0;
    for (auto& f : o.filters()) {
        int fl, ft, fr, fb;
        f->padding(fl, ft, fr, fb);
        l += fl, t += ft, r += fr, b += fb;
    }
}

void drawNode(const DisplayObject& o, const Frame& f, const Affine& m, double alpha, bool isRoot);

// Children and own content, without the node's own filters/alpha grouping.
void drawBody(const DisplayObject& o, const Frame& f, const Affine& m, double alpha) {
    RenderContext ctx{f.cr, m, alpha, f.clip, f.smoothing};
    setMatrix(f, m);
    o.renderContent(ctx);
    if (o.isContainer())
        for (auto& c : static_cast<const DisplayObjectContainer&>(o).children())
            drawNode(*c, f, m * c->matrix(), alpha, false);
}

// Draws the subtree into a new picture through m, then filters it.
cairo_surface_t* rasterize(const DisplayObject& o, const Affine& m, const RectF& area, bool smoothing) {
    int w = int(area.width), h = int(area.height);
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(s);
    Frame f{cr, {0, 0, double(w), double(h)}, smoothing, {}};
    cairo_matrix_init_identity(&f.base);
    drawBody(o, f, Affine::translation(-area.x, -area.y) * m, 1.0);
    cairo_destroy(cr);
    cairo_surface_flush(s);
    PixelBuffer buf{reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(s)), w, h,
                    cairo_image_surface_get_stride(s) / 4};
    for (auto& flt : o.filters())
        flt->apply(buf);
    cairo_surface_mark_dirty(s);
    return s;
}

void drawCached(const DisplayObject& o, const Frame& f, const Affine& m, double alpha) {
    RectF local = o.localBounds(true);
    if (local.isEmpty() && o.filters().empty()) return;
    RectF dev = m.mapRect(local);
    int pl, pt, pr, pb;
    filterPadding(o, pl, pt, pr, pb);
    double fx = std::floor(m.tx), fy = std::floor(m.ty);
    RectF area{std::floor(dev.x) - pl, std::floor(dev.y) - pt, 0, 0};
    area.width = std::ceil(dev.right()) + pr - area.x;
    area.height = std::ceil(dev.bottom()) + pb - area.y;
    if (area.isEmpty() || !area.intersects(f.clip)) {
        statsNow.culled++;
        return;
    }
    bool cacheable = area.width * area.height <= kMaxCachePixels;
    cairo_surface_t* pic = nullptr;
    int ox, oy;
    if (cacheable) {
        auto& cache = o.rasterCache();
        double subx = m.tx - fx, suby = m.ty - fy;
        if (cache && cache->surface && cache->version == o.contentVersion() && cache->a == m.a &&
            cache->b == m.b && cache->c == m.c && cache->d == m.d && cache->fx == subx && cache->fy == suby) {
            statsNow.cacheHits++;
        } else {
            statsNow.cacheMisses++;
            if (!cache) cache = std::make_shared<DisplayObject::RasterCache>();
            if (cache->surface) cairo_surface_destroy(cache->surface);
            cache->surface = rasterize(o, m, area, f.smoothing);
            cache->version = o.contentVersion();
            cache->a = m.a, cache->b = m.b, cache->c = m.c, cache->d = m.d, cache->fx = subx,
            cache->fy = suby;
            cache->left = int(area.x - fx), cache->top = int(area.y - fy);
        }
        pic = cache->surface;
        ox = int(fx) + cache->left, oy = int(fy) + cache->top;
    } else {
        // Too big to keep: only the visible part, padded so filters still see their neighbourhood.
        RectF vis = area.intersected(f.clip.inflated(pl + pr, pt + pb));
        vis = {std::floor(vis.x), std::floor(vis.y), std::ceil(vis.width), std::ceil(vis.height)};
        pic = rasterize(o, m, vis, f.smoothing);
        ox = int(vis.x), oy = int(vis.y);
    }
    cairo_t* cr = f.cr;
    cairo_set_matrix(cr, &f.base);
    cairo_set_source_surface(cr, pic, ox, oy);
    if (alpha >= 1)
        cairo_paint(cr);
    else
        cairo_paint_with_alpha(cr, alpha);
    if (!cacheable) cairo_surface_destroy(pic);
    statsNow.drawn++;
}

int drawableParts(const DisplayObject& o) {
    int n = o.contentBounds(true).isEmpty() ? 0 : 1;
    if (o.isContainer())
        for (auto& c : static_cast<const DisplayObjectContainer&>(o).children())
            if (c->visible() && !c->isMask()) {
                n += c->isContainer() ? 2 : 1;
                if (n > 1) break;
            }
    return n;
}

void drawMasked(const DisplayObject& o, const Frame& f, const Affine& m, double alpha) {
    const DisplayObject* mask = o.mask();
    // The mask is placed by its own position in the tree, relative to the masked object.
    Affine maskM = m * o.concatenatedMatrix().inverted() * mask->concatenatedMatrix();
    RectF dev = m.mapRect(o.localBounds(true)).intersected(f.clip);
    if (dev.isEmpty()) return;
    cairo_t* cr = f.cr;
    cairo_save(cr);
    cairo_set_matrix(cr, &f.base);
    cairo_rectangle(cr, std::floor(dev.x), std::floor(dev.y), std::ceil(dev.width) + 1,
                    std::ceil(dev.height) + 1);
    cairo_clip(cr);
    cairo_push_group(cr);
    Frame inner = f;
    inner.clip = dev;
    if (!o.filters().empty() || o.cacheAsBitmap())
        drawCached(o, inner, m, 1.0);
    else
        drawBody(o, inner, m, 1.0);
    cairo_pattern_t* content = cairo_pop_group(cr);
    cairo_push_group(cr);
    drawBody(*mask, inner, maskM, 1.0);
    cairo_pattern_t* maskPic = cairo_pop_group(cr);
    cairo_set_matrix(cr, &f.base);
    cairo_push_group(cr);
    cairo_set_source(cr, content);
    cairo_mask(cr, maskPic);
    cairo_pop_group_to_source(cr);
    cairo_paint_with_alpha(cr, alpha);
    cairo_pattern_destroy(content);
    cairo_pattern_destroy(maskPic);
    cairo_restore(cr);
    statsNow.drawn++;
}

void drawNode(const DisplayObject& o, const Frame& f, const Affine& m, double parentAlpha, bool isRoot) {
    if (!isRoot && (!o.visible() || o.isMask())) return;
    double alpha = parentAlpha * (isRoot ? 1.0 : o.alpha());
    if (alpha <= 0) return;
    if (o.mask()) return drawMasked(o, f, m, alpha);
    if (!o.filters().empty() || o.cacheAsBitmap()) return drawCached(o, f, m, alpha);

    RectF local = o.localBounds(true);
    if (local.isEmpty()) return;
    if (!m.mapRect(local).inflated(1, 1).intersects(f.clip)) {
        statsNow.culled++;
        return;
    }
    if (alpha < 1 && o.isContainer() && drawableParts(o) > 1) {
        // Overlapping parts fade as one picture.
        RectF dev = m.mapRect(local).intersected(f.clip);
        cairo_t* cr = f.cr;
        cairo_save(cr);
        cairo_set_matrix(cr, &f.base);
        cairo_rectangle(cr, std::floor(dev.x), std::floor(dev.y), std::ceil(dev.width) + 1,
                        std::ceil(dev.height) + 1);
        cairo_clip(cr);
        cairo_push_group(cr);
        drawBody(o, f, m, 1.0);
        cairo_pop_group_to_source(cr);
        cairo_set_matrix(cr, &f.base);
        cairo_paint_with_alpha(cr, alpha);
        cairo_restore(cr);
        statsNow.drawn++;
        return;
    }
    statsNow.drawn++;
    drawBody(o, f, m, alpha);
}

Frame frameFor(cairo_t* cr, bool smoothing) {
    Frame f{cr, {}, smoothing, {}};
    cairo_get_matrix(cr, &f.base);
    double x1, y1, x2, y2;
    cairo_clip_extents(cr, &x1, &y1, &x2, &y2);
    f.clip = {x1, y1, x2 - x1, y2 - y1};
    return f;
}
} // namespace

Stats& stats() {
    return statsNow;
}

void renderObject(const DisplayObject& obj, cairo_t* cr, const Affine& matrix, double alpha, bool smoothing) {
    cairo_save(cr);
    Frame f = frameFor(cr, smoothing);
    drawNode(obj, f, matrix, alpha, true);
    cairo_restore(cr);
}

void renderStage(const Stage& stage, cairo_t* cr) {
    statsNow = {};
    cairo_save(cr);
    uint32_t c = stage.color();
    cairo_set_source_rgb(cr, ((c >> 16) & 255) / 255.0, ((c >> 8) & 255) / 255.0, (c & 255) / 255.0);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    Frame f = frameFor(cr, stage.quality() != "low");
    Affine wm = stage.windowMatrix();
    for (auto& child : stage.children())
        drawNode(*child, f, wm * child->matrix(), 1.0, false);
    cairo_restore(cr);
}

RectF paintedBounds(const DisplayObject& obj, const Affine& matrix) {
    RectF dev = matrix.mapRect(obj.localBounds(true));
    if (dev.isEmpty()) return dev;
    int l, t, r, b;
    filterPadding(obj, l, t, r, b);
    return {dev.x - l, dev.y - t, dev.width + l + r, dev.height + t + b};
}

} // namespace render
} // namespace rt

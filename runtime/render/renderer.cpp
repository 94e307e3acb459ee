#include "runtime/render/renderer.h"

#include "runtime/display/container.h"
#include "runtime/display/filters.h"
#include "runtime/display/stage.h"
#include "runtime/render/cairo_handle.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

namespace rt {

// The picture of a filtered or cached subtree, valid for one render version and
// one linear part of the matrix (and sub-pixel offset).
struct DisplayObject::RasterCache {
    CairoSurface surface;
    uint64_t version = 0;
    double a = 0, b = 0, c = 0, d = 0, fx = 0, fy = 0;
    int left = 0, top = 0; // picture origin relative to the floor of the matrix offset
};

// Where a big container's children lie in its own space, on a coarse grid, so a frame that
// redraws a small area visits only the children near it. Kept current from the container's
// log of changed children; rebuilt when children are added, removed or reordered.
struct DisplayObjectContainer::ChildIndex {
    static constexpr int kGrid = 16;
    struct Place {
        int x0 = 0, y0 = 0, x1 = -1, y1 = -1; // cell range; empty when not on the grid
        bool always = false;                  // drawn wherever the clip is (filters, masks)
    };
    uint64_t listVersion = 0, contentVersion = 0;
    RectF extent;
    std::vector<Place> places; // by child position
    std::vector<std::vector<int>> cells = std::vector<std::vector<int>>(kGrid * kGrid);
    std::vector<int> always;
    std::unordered_map<const DisplayObject*, int> positionOf;
    std::vector<uint32_t> seen;
    uint32_t stamp = 0;
};

namespace render {

namespace {
Stats statsNow;

using ChildIndex = DisplayObjectContainer::ChildIndex;
// Below this many children a plain pass over them is as quick.
constexpr int kIndexedChildren = 64;

int cellOf(double v, double origin, double size) {
    if (!(size > 0)) return 0;
    double c = std::floor((v - origin) / size * ChildIndex::kGrid);
    return int(std::clamp(c, 0.0, double(ChildIndex::kGrid - 1)));
}

ChildIndex::Place placeOf(const ChildIndex& index, const DisplayObject& child) {
    ChildIndex::Place p;
    // Filters pad the picture in device pixels and masks move on their own: no grid for them.
    if (!child.filters().empty() || child.mask()) {
        p.always = true;
        return p;
    }
    RectF b = child.matrix().mapRect(child.localBounds(true));
    if (b.isEmpty()) return p; // draws nothing
    const RectF& e = index.extent;
    p.x0 = cellOf(b.x, e.x, e.width), p.x1 = cellOf(b.right(), e.x, e.width);
    p.y0 = cellOf(b.y, e.y, e.height), p.y1 = cellOf(b.bottom(), e.y, e.height);
    return p;
}

void bin(ChildIndex& index, int position, const ChildIndex::Place& p, bool add) {
    auto apply = [&](std::vector<int>& list) {
        if (add) list.push_back(position);
        else std::erase(list, position);
    };
    if (p.always) return apply(index.always);
    for (int y = p.y0; y <= p.y1; ++y)
        for (int x = p.x0; x <= p.x1; ++x)
            apply(index.cells[size_t(y * ChildIndex::kGrid + x)]);
}

void rebuild(ChildIndex& index, const DisplayObjectContainer& box) {
    const auto& kids = box.children();
    index.listVersion = box.childListVersion();
    index.contentVersion = box.contentVersion();
    index.extent = {};
    for (auto& c : kids)
        if (c->filters().empty() && !c->mask()) index.extent = index.extent.united(c->matrix().mapRect(c->localBounds(true)));
    for (auto& cell : index.cells)
        cell.clear();
    index.always.clear();
    index.places.assign(kids.size(), {});
    index.positionOf.clear();
    index.seen.assign(kids.size(), 0);
    for (size_t i = 0; i < kids.size(); ++i) {
        index.positionOf[kids[i].get()] = int(i);
        index.places[i] = placeOf(index, *kids[i]);
        bin(index, int(i), index.places[i], true);
    }
}

// The container's index, current for its children as they are now; null when it has too
// few children to be worth one.
ChildIndex* currentIndex(const DisplayObjectContainer& box) {
    if (box.numChildren() < kIndexedChildren) return nullptr;
    auto& index = box.childIndex();
    if (!index) index = std::make_shared<ChildIndex>();
    if (index->listVersion != box.childListVersion()) {
        rebuild(*index, box);
    } else if (index->contentVersion != box.contentVersion()) {
        std::vector<const DisplayObject*> changed;
        if (!box.changedChildrenSince(index->contentVersion, changed)) {
            rebuild(*index, box);
        } else {
            for (const DisplayObject* c : changed) {
                auto at = index->positionOf.find(c);
                if (at == index->positionOf.end()) continue;
                bin(*index, at->second, index->places[size_t(at->second)], false);
                index->places[size_t(at->second)] = placeOf(*index, *c);
                bin(*index, at->second, index->places[size_t(at->second)], true);
            }
            index->contentVersion = box.contentVersion();
        }
    }
    return index.get();
}

// Positions of the children that may meet `localClip`, in drawing order; false when the
// clip covers so much of the children's area that a plain pass is quicker.
bool childrenNear(ChildIndex& index, const RectF& localClip, std::vector<int>& out) {
    const RectF& e = index.extent;
    if (localClip.width * localClip.height * 4 > e.width * e.height) return false;
    if (++index.stamp == 0) {
        std::fill(index.seen.begin(), index.seen.end(), 0);
        index.stamp = 1;
    }
    auto take = [&](int position) {
        if (index.seen[size_t(position)] == index.stamp) return;
        index.seen[size_t(position)] = index.stamp;
        out.push_back(position);
    };
    for (int p : index.always)
        take(p);
    if (localClip.intersects(e.inflated(1, 1))) {
        const int x0 = cellOf(localClip.x, e.x, e.width), x1 = cellOf(localClip.right(), e.x, e.width);
        const int y0 = cellOf(localClip.y, e.y, e.height), y1 = cellOf(localClip.bottom(), e.y, e.height);
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                for (int p : index.cells[size_t(y * ChildIndex::kGrid + x)])
                    take(p);
    }
    std::sort(out.begin(), out.end());
    return true;
}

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
    // Extreme blur settings would ask for huge pictures; the glow is cut off instead.
    constexpr int kMaxPad = 512;
    l = std::min(l, kMaxPad), t = std::min(t, kMaxPad), r = std::min(r, kMaxPad), b = std::min(b, kMaxPad);
}

void drawNode(const DisplayObject& o, const Frame& f, const Affine& m, double alpha, bool isRoot);

// Own content under a nine-slice grid: corners keep their size, edges stretch one
// way, the centre both. Only for objects whose own matrix is not rotated or skewed.
bool drawNineSlice(const DisplayObject& o, const Frame& f, const Affine& m, double alpha) {
    const auto& grid = o.scale9Grid();
    Affine own = o.matrix();
    if (!grid || own.b != 0 || own.c != 0 || own.a == 0 || own.d == 0) return false;
    RectF L = o.contentBounds(true);
    RectF G = RectF(*grid).intersected(L);
    if (L.isEmpty() || G.isEmpty()) return false;
    // Parent space, shifted to the object's origin: where the slices are laid out.
    Affine place = m * own.inverted() * Affine::translation(own.tx, own.ty);
    double sx = own.a, sy = own.d;
    auto cuts = [](double start, double lo, double hi, double end, double scale, double out[4]) {
        double total = (end - start) * scale, a = lo - start, c = end - hi;
        double k = (a + c) > std::abs(total) ? std::abs(total) / (a + c) : 1; // corners shrink when squeezed
        a *= k, c *= k;
        double s = scale < 0 ? -1 : 1;
        out[0] = start * scale;
        out[1] = out[0] + s * a;
        out[3] = out[0] + total;
        out[2] = out[3] - s * c;
    };
    double src[2][4] = {{L.x, G.x, G.right(), L.right()}, {L.y, G.y, G.bottom(), L.bottom()}};
    double dx[4], dy[4];
    cuts(L.x, G.x, G.right(), L.right(), sx, dx);
    cuts(L.y, G.y, G.bottom(), L.bottom(), sy, dy);
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            double sw = src[0][i + 1] - src[0][i], sh = src[1][j + 1] - src[1][j];
            double dw = dx[i + 1] - dx[i], dh = dy[j + 1] - dy[j];
            if (sw <= 0 || sh <= 0 || dw == 0 || dh == 0) continue;
            Affine slice{dw / sw, 0, 0, dh / sh, dx[i] - src[0][i] * dw / sw, dy[j] - src[1][j] * dh / sh};
            Affine total = place * slice;
            cairo_save(f.cr);
            setMatrix(f, place);
            cairo_rectangle(f.cr, std::min(dx[i], dx[i + 1]), std::min(dy[j], dy[j + 1]), std::abs(dw),
                            std::abs(dh));
            cairo_clip(f.cr);
            setMatrix(f, total);
            RenderContext ctx{f.cr, total, alpha, f.clip, f.smoothing};
            o.renderContent(ctx);
            cairo_restore(f.cr);
        }
    return true;
}

// Children and own content, without the node's own filters/alpha grouping.
// `placed`: m includes the object's own matrix (false for the root of a bitmap draw).
void drawBody(const DisplayObject& o, const Frame& f, const Affine& m, double alpha, bool placed = true) {
    if (!placed || !drawNineSlice(o, f, m, alpha)) {
        RenderContext ctx{f.cr, m, alpha, f.clip, f.smoothing};
        setMatrix(f, m);
        o.renderContent(ctx);
    }
    if (!o.isContainer()) return;
    auto& box = static_cast<const DisplayObjectContainer&>(o);
    if (box.numChildren() >= kIndexedChildren && m.determinant() != 0) {
        // Only worth it when the clip is small against the container.
        const RectF localClip = m.inverted().mapRect(f.clip.inflated(2, 2));
        const RectF all = box.localBounds(true);
        ChildIndex* index = localClip.width * localClip.height * 4 < all.width * all.height ? currentIndex(box)
                                                                                             : nullptr;
        if (index) {
            std::vector<int> near;
            if (childrenNear(*index, localClip, near)) {
                const auto& kids = box.children();
                for (int p : near)
                    drawNode(*kids[size_t(p)], f, m * kids[size_t(p)]->matrix(), alpha, false);
                return;
            }
        }
    }
    for (auto& c : box.children())
        drawNode(*c, f, m * c->matrix(), alpha, false);
}

// Draws the subtree into a new picture through m, then filters it.
CairoSurface rasterize(const DisplayObject& o, const Affine& m, const RectF& area, bool smoothing, bool placed) {
    int w = int(area.width), h = int(area.height);
    CairoSurface s(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h));
    {
        CairoContext cr(cairo_create(s.get()));
        Frame f{cr.get(), {0, 0, double(w), double(h)}, smoothing, {}};
        cairo_matrix_init_identity(&f.base);
        drawBody(o, f, Affine::translation(-area.x, -area.y) * m, 1.0, placed);
    }
    cairo_surface_flush(s.get());
    PixelBuffer buf{reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(s.get())), w, h,
                    cairo_image_surface_get_stride(s.get()) / 4};
    for (auto& flt : o.filters())
        flt->apply(buf);
    cairo_surface_mark_dirty(s.get());
    return s;
}

void drawCached(const DisplayObject& o, const Frame& f, const Affine& m, double alpha, bool placed) {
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
    CairoSurface uncached;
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
            cache->surface = rasterize(o, m, area, f.smoothing, placed);
            cache->version = o.contentVersion();
            cache->a = m.a, cache->b = m.b, cache->c = m.c, cache->d = m.d, cache->fx = subx,
            cache->fy = suby;
            cache->left = int(area.x - fx), cache->top = int(area.y - fy);
        }
        pic = cache->surface.get();
        ox = int(fx) + cache->left, oy = int(fy) + cache->top;
    } else {
        // Too big to keep: only the visible part, padded so filters still see their neighbourhood.
        RectF vis = area.intersected(f.clip.inflated(pl + pr, pt + pb));
        vis = {std::floor(vis.x), std::floor(vis.y), std::ceil(vis.width), std::ceil(vis.height)};
        uncached = rasterize(o, m, vis, f.smoothing, placed);
        pic = uncached.get();
        ox = int(vis.x), oy = int(vis.y);
    }
    cairo_t* cr = f.cr;
    cairo_set_matrix(cr, &f.base);
    cairo_set_source_surface(cr, pic, ox, oy);
    if (alpha >= 1)
        cairo_paint(cr);
    else
        cairo_paint_with_alpha(cr, alpha);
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

// Filtered and cached objects are drawn into a picture of their own first.
bool drawsThroughCache(const DisplayObject& o) {
    return !o.filters().empty() || o.cacheAsBitmap();
}

// Clips to a device rectangle, widened to whole pixels.
void clipToDevice(const Frame& f, const RectF& dev) {
    cairo_set_matrix(f.cr, &f.base);
    cairo_rectangle(f.cr, std::floor(dev.x), std::floor(dev.y), std::ceil(dev.width) + 1,
                    std::ceil(dev.height) + 1);
    cairo_clip(f.cr);
}

void drawMasked(const DisplayObject& o, const Frame& f, const Affine& m, double alpha, bool placed) {
    const DisplayObject* mask = o.mask();
    // The mask is placed by its own position in the tree, relative to the masked object.
    Affine maskM = m * o.concatenatedMatrix().inverted() * mask->concatenatedMatrix();
    RectF dev = m.mapRect(o.localBounds(true)).intersected(f.clip);
    if (dev.isEmpty()) return;
    cairo_t* cr = f.cr;
    cairo_save(cr);
    clipToDevice(f, dev);
    cairo_push_group(cr);
    Frame inner = f;
    inner.clip = dev;
    if (drawsThroughCache(o))
        drawCached(o, inner, m, 1.0, placed);
    else
        drawBody(o, inner, m, 1.0, placed);
    CairoPattern content(cairo_pop_group(cr));
    cairo_push_group(cr);
    drawBody(*mask, inner, maskM, 1.0);
    CairoPattern maskPic(cairo_pop_group(cr));
    cairo_set_matrix(cr, &f.base);
    cairo_push_group(cr);
    cairo_set_source(cr, content.get());
    cairo_mask(cr, maskPic.get());
    cairo_pop_group_to_source(cr);
    cairo_paint_with_alpha(cr, alpha);
    cairo_restore(cr);
    statsNow.drawn++;
}

void drawNode(const DisplayObject& o, const Frame& f, const Affine& m, double parentAlpha, bool isRoot) {
    if (!isRoot && (!o.visible() || o.isMask())) return;
    double alpha = parentAlpha * (isRoot ? 1.0 : o.alpha());
    if (alpha <= 0) return;
    if (o.mask()) return drawMasked(o, f, m, alpha, !isRoot);
    if (drawsThroughCache(o)) return drawCached(o, f, m, alpha, !isRoot);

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
        clipToDevice(f, dev);
        cairo_push_group(cr);
        drawBody(o, f, m, 1.0, !isRoot);
        cairo_pop_group_to_source(cr);
        cairo_set_matrix(cr, &f.base);
        cairo_paint_with_alpha(cr, alpha);
        cairo_restore(cr);
        statsNow.drawn++;
        return;
    }
    statsNow.drawn++;
    drawBody(o, f, m, alpha, !isRoot);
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

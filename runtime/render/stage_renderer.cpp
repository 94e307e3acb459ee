/*
 * Compares the display tree with records of its objects from earlier frames, gathers the
 * differences as window rectangles, and repaints the kept picture through a clip made of them.
 * render() uses refresh() to store the state of the whole tree for a full redraw, and walk()
 * otherwise, which adds damage and hands subtrees that must be redrawn whole to refresh(). Records
 * hold weak pointers, so they keep no object alive. walk() trusts the stored versions: a version
 * saved without its damage being added would hide that change from later frames.
 */
#include "runtime/render/stage_renderer.h"

#include "runtime/display/container.h"
#include "runtime/display/stage.h"
#include "runtime/render/renderer.h"

#include <cmath>

namespace rt::render {

namespace {
constexpr size_t kMaxDamageRects = 24;

// Rounds outwards and adds a pixel on each side, so antialiased edges stay inside. For x 10.4 and
// width 5, l is 9 and the new width is 16 + 1 - 9 = 8.
RectF pixelAligned(const RectF& r) {
    if (r.isEmpty()) return {};
    double l = std::floor(r.x) - 1, t = std::floor(r.y) - 1;
    return {l, t, std::ceil(r.right()) + 1 - l, std::ceil(r.bottom()) + 1 - t};
}

bool drawnAtAll(const DisplayObject& o) {
    return o.visible() && !o.isMask() && o.alpha() > 0;
}
} // namespace

StageRenderer::Record& StageRenderer::record(const DisplayObject& o) {
    Record& r = records_[o.serial()];
    if (r.object.expired()) r.object = std::static_pointer_cast<const DisplayObject>(o.shared_from_this());
    return r;
}

void StageRenderer::addDamage(const RectF& r) {
    RectF a = pixelAligned(r);
    if (a.isEmpty()) return;
    // Joins only the first rectangle that intersects, so a grown one may overlap others in the
    // list; the clip in render() takes their union.
    for (auto& d : damage_)
        if (d.intersects(a)) {
            d = d.united(a);
            return;
        }
    damage_.push_back(a);
}

// Stores the current state of a subtree without drawing anything.
void StageRenderer::refresh(const DisplayObject& o, const Affine& m, bool shown) {
    Record& r = record(o);
    shown = shown && drawnAtAll(o);
    r.renderVersion = o.renderVersion(), r.contentVersion = o.contentVersion(), r.ownVersion = o.ownVersion();
    r.bounds = shown ? paintedBounds(o, m) : RectF{};
    r.matrix = m, r.alpha = o.alpha(), r.shown = shown;
    if (o.isContainer())
        for (auto& c : static_cast<const DisplayObjectContainer&>(o).children())
            refresh(*c, m * c->matrix(), shown);
}

void StageRenderer::walk(const DisplayObject& o, const Affine& m, bool shown) {
    auto it = records_.find(o.serial());
    if (it != records_.end() && it->second.renderVersion == o.renderVersion() && !it->second.object.expired())
        return; // nothing below changed, and neither did its place
    bool visibleNow = shown && drawnAtAll(o);
    RectF now = visibleNow ? paintedBounds(o, m) : RectF{};
    if (it == records_.end() || it->second.object.expired()) {
        addDamage(now);
        refresh(o, m, shown);
        return;
    }
    Record& r = it->second;
    // Whole-object changes: its place, its own drawing, or effects that mix the subtree.
    bool moved = r.matrix != m || r.alpha != o.alpha() || r.shown != visibleNow;
    // A mask, filter, cached bitmap or alpha below 1 acts on the subtree as a whole, so a changed
    // descendant cannot be repainted by its own area alone.
    bool atomic = moved || r.contentVersion == o.contentVersion() || r.ownVersion != o.ownVersion() ||
                  o.mask() || !o.filters().empty() || o.cacheAsBitmap() || !o.isContainer() || o.alpha() < 1;
    if (atomic) {
        // The old area has to be erased and the new one painted. refresh() overwrites r.bounds, so
        // it must come last.
        addDamage(r.bounds);
        addDamage(now);
        refresh(o, m, shown);
        return;
    }
    // Only descendants changed: visit the children the container logged as changed since
    // the last frame, or all of them when its log does not reach back that far.
    const uint64_t since = r.renderVersion;
    r.renderVersion = o.renderVersion(), r.contentVersion = o.contentVersion();
    r.bounds = now;
    // Records below a hidden container may go stale here. When it shows again, r.shown differs and
    // refresh() rewrites the whole subtree.
    if (!visibleNow) return;
    auto& box = static_cast<const DisplayObjectContainer&>(o);
    std::vector<const DisplayObject*> changed;
    if (box.changedChildrenSince(since, changed)) {
        for (const DisplayObject* c : changed)
            walk(*c, m * c->matrix(), visibleNow);
        return;
    }
    for (auto& c : box.children())
        walk(*c, m * c->matrix(), visibleNow);
}

void StageRenderer::prune() {
    for (auto it = records_.begin(); it != records_.end();)
        it = it->second.object.expired() ? records_.erase(it) : std::next(it);
}

cairo_surface_t* StageRenderer::render(const Stage& stage) {
    int w = stage.windowWidth(), h = stage.windowHeight();
    if (!picture_ || cairo_image_surface_get_width(picture_.get()) != w ||
        cairo_image_surface_get_height(picture_.get()) != h) {
        picture_.reset(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h));
        full_ = true;
    }
    damage_.clear();
    // Leaves damage_ empty, which tells callers of lastDamage() that nothing was redrawn.
    if (!full_ && stage.renderVersion() == stageRenderVersion_) return picture_.get();
    if (stage.ownVersion() != stageOwnVersion_) full_ = true;

    Affine wm = stage.windowMatrix();
    if (full_) {
        damage_.push_back({0, 0, double(w), double(h)});
        for (auto& c : stage.children())
            refresh(*c, wm * c->matrix(), true);
    } else {
        for (auto& c : stage.children())
            walk(*c, wm * c->matrix(), true);
    }
    stageOwnVersion_ = stage.ownVersion();
    stageRenderVersion_ = stage.renderVersion();
    full_ = false;
    if (damage_.size() > kMaxDamageRects) {
        RectF all;
        for (auto& d : damage_)
            all = all.united(d);
        damage_ = {all};
    }
    RectF window{0, 0, double(w), double(h)};
    CairoContext cr(cairo_create(picture_.get()));
    bool any = false;
    for (auto& d : damage_) {
        d = d.intersected(window);
        if (d.isEmpty()) continue;
        cairo_rectangle(cr.get(), d.x, d.y, d.width, d.height);
        any = true;
    }
    // Clipping to an empty path would shut out all drawing, so the stage is not drawn when no
    // damage lies inside the window.
    if (any) {
        cairo_clip(cr.get());
        renderStage(stage, cr.get());
    }
    cr.reset();
    cairo_surface_flush(picture_.get());
    std::erase_if(damage_, [](const RectF& d) { return d.isEmpty(); });
    // Counts only frames that get this far, not those that returned early because nothing changed.
    if (++framesSincePrune_ >= 120) {
        framesSincePrune_ = 0;
        prune();
    }
    return picture_.get();
}

} // namespace rt::render

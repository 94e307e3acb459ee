#pragma once
// Keeps a window-sized picture of a stage and redraws only what changed since
// the last frame: the old and new areas of moved, faded, shown or hidden
// objects and of objects whose own drawing changed. Backends present its picture.
#include "runtime/display/geometry.h"
#include "runtime/render/cairo_handle.h"

#include <cairo.h>

#include <memory>
#include <unordered_map>
#include <vector>

namespace rt {

class DisplayObject;
class Stage;

namespace render {

class StageRenderer {
public:
    StageRenderer() = default;
    StageRenderer(const StageRenderer&) = delete;
    StageRenderer& operator=(const StageRenderer&) = delete;

    // The up-to-date picture (owned by the renderer).
    cairo_surface_t* render(const Stage& stage);
    // The next render draws everything.
    void invalidateAll() { full_ = true; }
    // Window-pixel rectangles redrawn by the last render (empty when nothing changed).
    const std::vector<RectF>& lastDamage() const { return damage_; }

private:
    struct Record {
        std::weak_ptr<const DisplayObject> object;
        uint64_t renderVersion = 0, contentVersion = 0, ownVersion = 0;
        RectF bounds; // painted window area
        Affine matrix;
        double alpha = 1;
        bool shown = false;
    };
    void walk(const DisplayObject& o, const Affine& m, bool shown);
    void refresh(const DisplayObject& o, const Affine& m, bool shown);
    Record& record(const DisplayObject& o);
    void addDamage(const RectF& r);
    void prune();

    CairoSurface picture_;
    bool full_ = true;
    uint64_t stageOwnVersion_ = 0, stageRenderVersion_ = 0;
    std::unordered_map<uint64_t, Record> records_;
    std::vector<RectF> damage_;
    int framesSincePrune_ = 0;
};

} // namespace render
} // namespace rt

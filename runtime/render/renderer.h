#pragma once
// The software renderer: draws a display tree into any Cairo context. It knows
// nothing of windows, so the headless and desktop backends share it.
#include "runtime/display/display_object.h"

#include <cairo.h>

namespace rt {

class Stage;

namespace render {

// Draws the stage (background colour, scale mode, alignment) into cr, whose
// user space is window pixels; only the current clip is drawn.
void renderStage(const Stage& stage, cairo_t* cr);

// Draws an object and its subtree through `matrix` (object local space to cr's
// current user space; the object's own transform is not applied) at `alpha`.
// Only what falls inside cr's clip is drawn.
void renderObject(const DisplayObject& obj, cairo_t* cr, const Affine& matrix, double alpha = 1,
                  bool smoothing = true);

// Bounds of what an object paints through `matrix`, filters included.
RectF paintedBounds(const DisplayObject& obj, const Affine& matrix);

// Counters of the last renderStage call, for benchmarks and tests.
struct Stats {
    int drawn = 0;
    int culled = 0;
    int cacheHits = 0;
    int cacheMisses = 0;
};
Stats& stats();

} // namespace render
} // namespace rt

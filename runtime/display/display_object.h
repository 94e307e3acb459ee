#pragma once
// The retained display tree's base node.
//
// How a subclass draws itself (text fields, shapes, bitmaps, art assets):
//   - renderContent(RenderContext& ctx) draws the object's own content (not its
//     children) into ctx.cr. The context's CTM already holds the object's
//     concatenated matrix (local units map to device pixels), and ctx.alpha is
//     the concatenated alpha: multiply it into every source you paint with
//     (cairo_set_source_rgba(..., a * ctx.alpha), cairo_paint_with_alpha, ...).
//     Do not change the CTM permanently: cairo_save/cairo_restore around any
//     change. ctx.clip is the device area being drawn, for culling.
//   - contentBounds(includeStrokes) reports the local bounds of that content (an
//     empty RectF when nothing is drawn). Strokes count only with includeStrokes.
//   - hitTestContent(local, shapeFlag) tells whether a local point hits the
//     content; the default tests contentBounds(true). With shapeFlag the drawn
//     geometry should decide (glyph boxes, fill paths, opaque pixels).
//   - Call invalidateContent() whenever what renderContent draws or what
//     contentBounds returns changes: it drops cached bounds and cached pictures
//     of this object and its ancestors.
// Display objects must be made with std::make_shared (events use shared_from_this).
#include "runtime/display/geometry.h"
#include "runtime/events/event_dispatcher.h"

#include <cairo.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace rt {

class DisplayObject;
class DisplayObjectContainer;
class Stage;
class BitmapFilter;
using DisplayObjectPtr = std::shared_ptr<DisplayObject>;
using FilterPtr = std::shared_ptr<BitmapFilter>;

struct RenderContext {
    cairo_t* cr = nullptr;
    Affine matrix; // local to device; equal to the CTM when renderContent is called
    double alpha = 1;
    RectF clip;            // device area being drawn
    bool smoothing = true; // stage quality above "low"
};

class DisplayObject : public EventDispatcher {
    VORNA_OBJECT(DisplayObject, EventDispatcher)
public:
    DisplayObject();
    ~DisplayObject() override;

    // Transform. Rotation is in degrees, clockwise, normalised to (-180, 180].
    double x() const { return x_; }
    void setX(double v);
    double y() const { return y_; }
    void setY(double v);
    double scaleX() const { return scaleX_; }
    void setScaleX(double v);
    double scaleY() const { return scaleY_; }
    void setScaleY(double v);
    double rotation() const { return rotation_; }
    void setRotation(double deg);
    // Parent-relative matrix built from x, y, scale and rotation; setting it
    // decomposes back into those.
    Affine matrix() const;
    void setMatrix(const Affine& m);

    double alpha() const { return alpha_; }
    void setAlpha(double v);
    bool visible() const { return visible_; }
    void setVisible(bool v);
    const std::string& name() const { return name_; }
    std::string nameValue() const { return name_; }
    void setName(std::string n) { name_ = std::move(n); }

    // Bounds in the parent's space; writing scales the object to reach the size.
    double width() const;
    void setWidth(double w);
    double height() const;
    void setHeight(double h);

    DisplayObjectContainer* parent() const { return parent_; }
    Stage* stage() const { return stage_; }
    // On stage: the stage's child that holds this object; off stage: the top of its parent chain.
    DisplayObject* root() const;
    DisplayObjectPtr sharedSelf() { return self<DisplayObject>(); }

    const std::vector<FilterPtr>& filters() const { return filters_; }
    void setFilters(std::vector<FilterPtr> f);
    DisplayObject* mask() const { return mask_.get(); }
    void setMask(DisplayObjectPtr m);
    bool cacheAsBitmap() const { return cacheAsBitmap_; }
    void setCacheAsBitmap(bool on);
    const std::optional<RectF>& scale9Grid() const { return scale9Grid_; }
    void setScale9Grid(std::optional<RectF> g);
    // True while this object is some other object's mask (it is then not drawn itself).
    bool isMask() const { return maskOwners_ > 0; }

    // Coordinates. nullptr as target means the stage (global) space.
    Affine concatenatedMatrix() const; // local to global
    Affine transformTo(const DisplayObject* target) const;
    RectF getBounds(const DisplayObject* target) const; // with strokes
    RectF getRect(const DisplayObject* target) const;   // without strokes
    PointF localToGlobal(PointF p) const;
    PointF globalToLocal(PointF p) const;
    // Global point against the global bounds, or against the drawn shape.
    bool hitTestPoint(double gx, double gy, bool shapeFlag = false) const;
    bool hitTestObject(const DisplayObject& other) const;
    // The pointer's position in local space (the last one the stage saw).
    double mouseX() const;
    double mouseY() const;

    // Local bounds of this object and its subtree; filters do not count.
    RectF localBounds(bool includeStrokes) const;
    // Hit test of a local point against this object and its visible subtree.
    bool hitTestLocal(PointF local, bool shapeFlag) const;

    // --- subclass interface (see the top of this file) ---
    virtual void renderContent(RenderContext& ctx) const {}
    virtual RectF contentBounds(bool includeStrokes) const { return {}; }
    virtual bool hitTestContent(PointF local, bool shapeFlag) const;
    void invalidateContent();

    // Which kind of node this is, without a dynamic cast on hot paths.
    bool isContainer() const { return isContainer_; }
    bool isInteractive() const { return isInteractive_; }

    // Grows with every change that alters what this subtree draws.
    uint64_t renderVersion() const { return renderVersion_; }
    // The same without the object's own placement (position, scale, rotation, alpha,
    // visibility): what a cached picture of the subtree in local space depends on.
    uint64_t contentVersion() const { return contentVersion_; }
    // Changes of this object's own drawing, effects or child list (not of its descendants).
    uint64_t ownVersion() const { return ownVersion_; }
    // Unique for the life of the process.
    uint64_t serial() const { return serial_; }

    EventDispatcher* propagationParent() const override;

    // Raster cache of filtered or cached-as-picture subtrees (kept by the renderer).
    struct RasterCache;
    std::shared_ptr<RasterCache>& rasterCache() const { return rasterCache_; }

    // Every live display object in creation order (frame broadcasts reach objects off the list too).
    static std::vector<std::weak_ptr<DisplayObject>> liveObjectsListening(std::string_view type);

protected:
    // Marks this subtree's picture as changed and tells the ancestors.
    void touch();
    // Marks a change of the object's own placement only.
    void touchPlacement();
    // Called by containers when the object joins or leaves a tree.
    virtual void setStageRecursive(Stage* s);

private:
    friend class DisplayObjectContainer;
    friend class Stage;

    void touchMaskOwners(uint64_t v);
    void touchAncestors(uint64_t v);
    // Reflection helpers.
    Value parentValue() const;
    Value stageValue() const;
    Value rootValue() const;
    Value filtersValue() const;
    void setFiltersValue(Value v);
    Value maskValue() const;
    void setMaskValue(Value v);
    Value scale9GridValue() const;
    void setScale9GridValue(Value v);
    Value getBoundsValue(Value target) const;
    Value getRectValue(Value target) const;
    Value localToGlobalValue(Value p) const;
    Value globalToLocalValue(Value p) const;
    bool hitTestObjectValue(Value other) const;
    Value transformValue() const; // {matrix: {a, b, c, d, tx, ty}}
    Value matrixValue() const;
    void setTransformValue(Value v);

    double x_ = 0, y_ = 0, scaleX_ = 1, scaleY_ = 1, rotation_ = 0;
    // Extra angle of the y axis against the x axis, kept from a skewed matrix write.
    double skew_ = 0;
    double alpha_ = 1;
    bool visible_ = true;
    std::string name_;
    DisplayObjectContainer* parent_ = nullptr;
    Stage* stage_ = nullptr;
    std::vector<FilterPtr> filters_;
    DisplayObjectPtr mask_;
    int maskOwners_ = 0;
    bool cacheAsBitmap_ = false;
    std::optional<RectF> scale9Grid_;
    uint64_t renderVersion_ = 0;
    uint64_t contentVersion_ = 0;
    uint64_t ownVersion_ = 0;
    uint64_t serial_ = 0;
    // Subtree bounds (with and without strokes) as of a render version.
    mutable uint64_t boundsVersion_[2] = {0, 0};
    mutable RectF bounds_[2];
    mutable std::shared_ptr<RasterCache> rasterCache_;

protected:
    bool isContainer_ = false;
    bool isInteractive_ = false;
};

// Process-wide counter of display changes (renderVersion values come from it).
uint64_t nextRenderVersion();

} // namespace rt

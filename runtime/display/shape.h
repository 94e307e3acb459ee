#pragma once
// A leaf that shows vector drawing and takes no input.
#include "runtime/display/display_object.h"
#include "runtime/display/graphics.h"

namespace rt {

class Shape : public DisplayObject {
    VORNA_OBJECT(Shape, DisplayObject)
public:
    Shape();
    Graphics& graphics() const { return *graphics_; }
    std::shared_ptr<Graphics> graphicsPtr() const { return graphics_; }

    void renderContent(RenderContext& ctx) const override;
    RectF contentBounds(bool includeStrokes) const override;
    bool hitTestContent(PointF local, bool shapeFlag) const override;

private:
    std::shared_ptr<Graphics> graphics_;
};

} // namespace rt

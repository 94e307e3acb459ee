/*
 * Hands drawing, measuring and hit testing over to a Graphics object that is created with the
 * shape and receives a pointer back to it.
 */
#include "runtime/display/shape.h"

namespace rt {

Shape::Shape() : graphics_(std::make_shared<Graphics>(this)) {}

void Shape::renderContent(RenderContext& ctx) const {
    graphics_->render(ctx.cr, ctx.alpha);
}
RectF Shape::contentBounds(bool includeStrokes) const {
    return graphics_->bounds(includeStrokes);
}
// Without shapeFlag the bounding box counts, strokes included.
bool Shape::hitTestContent(PointF local, bool shapeFlag) const {
    return shapeFlag ? graphics_->hitTest(local) : graphics_->bounds(true).contains(local.x, local.y);
}

VORNA_DEFINE_CLASS(Shape, "vorna.display.Shape") {
    cls.constructor<>().accessor("graphics", &Shape::graphicsPtr);
}

} // namespace rt

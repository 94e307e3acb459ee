#pragma once
// Display helpers: stage tests, visible size, text measuring, hit shapes, point
// conversion, laying a display out in an inner rectangle and switching its frame.
#include "runtime/core/class_builder.h"
#include "runtime/display/filters.h"
#include "runtime/display/shape.h"
#include "runtime/geom/rectangle.h"
#include "runtime/text/text_field.h"

#include <initializer_list>
#include <memory>
#include <string>

namespace rt {
class BitmapData;
}
namespace geom {
class InnerRectangle;
}

namespace utils {

class DisplayUtils : public rt::Object {
    VORNA_OBJECT(DisplayUtils, rt::Object)
public:
    // In the stage rectangle, edges included; the point is in `container`'s space when given.
    static bool isInTheStage(rt::Point p, const rt::DisplayObject* container = nullptr);
    // The bounds of the visible pixels from the display's origin up to 2000 x 2000, with
    // width and height as the right and bottom edges.
    static rt::Rectangle getVisibleSize(const rt::DisplayObject& display);
    static double getTextFieldMaxLineWidth(const std::string& text, const rt::TextFormatPtr& format, bool html);
    static bool isTargetOrContain(const rt::DisplayObject* target, const rt::DisplayObject* container);
    static rt::Point getPointFromObject(rt::Point p, const rt::DisplayObject& source, const rt::DisplayObject& target);
    // A transparent shape of step-sized squares on every step-th non-zero pixel.
    static std::shared_ptr<rt::Shape> getHitArea(const rt::BitmapData& data, int step = 2);
    static rt::Rectangle fullInRect(rt::DisplayObject& display, const rt::Rectangle& r, bool zoomOut = true);
    static std::shared_ptr<rt::Shape> drawRectShape(double w, double h, std::shared_ptr<rt::Shape> shape = nullptr);
    static std::shared_ptr<rt::Shape> drawTextShape(const rt::TextField& field);
    static void setDisplayObjectNotEnable(rt::DisplayObject& display);
    static int getTextFieldLineHeight(const rt::TextField& field);
    static double getTextFieldCareLinePosY(const rt::TextField& field);
    static double getTextFieldCareLinePosX(const rt::TextField& field);
    static void handleDisplay(bool visible, std::initializer_list<rt::DisplayObject*> displays);
    static std::shared_ptr<rt::ColorMatrixFilter> grayFilter();

    static void layoutDisplayWithInnerRect(rt::DisplayObject& display, const geom::InnerRectangle* rect,
                                           double ownerWidth, double ownerHeight);
    static void setFrame(rt::DisplayObject& display, int frame);
};

} // namespace utils

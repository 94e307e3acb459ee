/*
 * Measures, converts, draws and lays out display objects for component code, keeping no state
 * between calls but one shared grey filter. Visible bounds come from drawing on a scratch bitmap,
 * text widths from temporary text fields, and caret places from line and character metrics.
 * Component sizes are read and written by property name, so that a class's own rules run. The
 * registration at the end offers the functions to the runtime under a class name, testing for null
 * first where the C++ versions take references.
 */
#include "utils/DisplayUtils.h"

#include "geom/InnerRectangle.h"
#include "runtime/display/bitmap_data.h"
#include "runtime/display/geom_values.h"
#include "runtime/display/sprite.h"
#include "runtime/util/numbers.h"
#include "runtime/util/text.h"
#include "toplevel/StageReferance.h"
#include "utils/IFramed.h"

#include <algorithm>
#include <cmath>

namespace utils {

using toplevel::StageReferance;

bool DisplayUtils::isInTheStage(rt::Point p, const rt::DisplayObject* container) {
    if (container) {
        rt::PointF g = container->localToGlobal(rt::PointF(p));
        p = {g.x, g.y};
    }
    return p.x >= 0 && p.y >= 0 && p.x <= StageReferance::stageWidth() && p.y <= StageReferance::stageHeight();
}

rt::Rectangle DisplayUtils::getVisibleSize(const rt::DisplayObject& display) {
    // The canvas starts fully transparent, so whatever the drawing leaves with some alpha is
    // visible content. Parts at negative coordinates fall off the canvas and are not counted.
    rt::BitmapData canvas(2000, 2000, true, 0);
    canvas.draw(display);
    // Mask and colour select the pixels whose alpha is zero, and the false asks for the bounds of
    // the others.
    rt::RectF b = canvas.getColorBoundsRect(0xFF000000, 0, false);
    canvas.dispose();
    if (b.isEmpty()) return {};
    return {b.x, b.y, b.right(), b.bottom()};
}

// Measures each line in a field of its own and returns the widest plus 2. The format is used for
// plain text only; html lines are styled by their markup alone.
double DisplayUtils::getTextFieldMaxLineWidth(const std::string& text, const rt::TextFormatPtr& format, bool html) {
    std::string t = text;
    if (html) {
        for (const char* tag : {"<BR>", "<Br>", "<bR>", "<br>"}) {
            size_t at = t.find(tag);
            if (at != std::string::npos) t = t.substr(0, at) + "\n" + t.substr(at + 4);
        }
    }
    double widest = 0;
    for (const std::string& line : rt::split(rt::replaceAll(t, "\r", "\n"), "\n")) {
        rt::TextField field;
        // Auto-sizing makes the field's width follow its line, which is what gets measured.
        field.setAutoSize("left");
        if (html) {
            field.setHtmlText(line);
        } else {
            if (format) field.setDefaultTextFormat(format);
            field.setText(line);
        }
        widest = std::max(widest, field.width());
    }
    return widest + 2;
}

// Climbs the parent chain from the target, so an object also counts as contained in itself. Null
// on either side gives false.
bool DisplayUtils::isTargetOrContain(const rt::DisplayObject* target, const rt::DisplayObject* container) {
    if (!target || !container) return false;
    for (const rt::DisplayObject* d = target; d; d = d->parent())
        if (d == container) return true;
    return false;
}

// Goes through global coordinates, so the two objects need not be nested in each other.
rt::Point DisplayUtils::getPointFromObject(rt::Point p, const rt::DisplayObject& source,
                                           const rt::DisplayObject& target) {
    rt::PointF local = target.globalToLocal(source.localToGlobal(rt::PointF(p)));
    return {local.x, local.y};
}

// Only the top left pixel of each square is tested, so with step 2 a lone pixel at an odd x or y
// is missed. Edge squares may reach past the bitmap: at width 5 the last one covers x 4 to 6.
std::shared_ptr<rt::Shape> DisplayUtils::getHitArea(const rt::BitmapData& data, int step) {
    // A step of zero or less would keep the loops from ever ending.
    if (step < 1) step = 1;
    auto shape = std::make_shared<rt::Shape>();
    shape->graphics().beginFill(0, 0);
    for (int y = 0; y < data.height(); y += step)
        for (int x = 0; x < data.width(); x += step)
            if (data.getPixel32(x, y) != 0) shape->graphics().drawRect(x, y, step, step);
    shape->graphics().endFill();
    return shape;
}

// Scales the display in proportion until it covers the rectangle, so one dimension may stick out.
// Width and height are both read before either is set, because setting one may affect the other.
rt::Rectangle DisplayUtils::fullInRect(rt::DisplayObject& display, const rt::Rectangle& r, bool zoomOut) {
    // By name, so that a component takes its logical size rather than a scale.
    const double w = display.get("width").toNumber(), h = display.get("height").toNumber();
    // Guards the divisions below. The display is neither moved nor resized, and the result pairs
    // the rectangle's corner with the current size.
    if (w <= 0 || h <= 0 || r.width <= 0 || r.height <= 0) return {r.x, r.y, w, h};
    // The larger of the two ratios wins: 400 x 100 into 200 x 200 compares 2 with 0.5, takes 200 /
    // 100 = 2 and becomes 800 x 200.
    double factor = w / r.width > h / r.height ? r.height / h : r.width / w;
    // Without zoomOut the display may grow but never shrinks: 400 x 400 into 200 x 100 would get
    // 0.5 and stays at 1.
    if (!zoomOut && factor < 1) factor = 1;
    display.setX(r.x);
    display.setY(r.y);
    display.set("width", w * factor);
    display.set("height", h * factor);
    return {r.x, r.y, w * factor, h * factor};
}

// A given shape is reused and loses its earlier drawing; without one a new shape is made.
std::shared_ptr<rt::Shape> DisplayUtils::drawRectShape(double w, double h, std::shared_ptr<rt::Shape> shape) {
    if (!shape) shape = std::make_shared<rt::Shape>();
    shape->graphics().clear();
    shape->graphics().beginFill(0xFF0000, 1);
    shape->graphics().drawRect(0, 0, w, h);
    shape->graphics().endFill();
    return shape;
}

// Rebuilds the field's picture as vector circles of radius 1, one for each pixel drawn, in black
// with that pixel's alpha as opacity: 128 gives about 0.5.
std::shared_ptr<rt::Shape> DisplayUtils::drawTextShape(const rt::TextField& field) {
    auto shape = std::make_shared<rt::Shape>();
    // Rounded up so that a fractional edge keeps its pixels: a width of 10.2 needs 11 columns.
    const int w = int(std::ceil(field.width())), h = int(std::ceil(field.height()));
    if (w <= 0 || h <= 0) return shape;
    rt::BitmapData snapshot(w, h, true, 0);
    snapshot.draw(field);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint32_t argb = snapshot.getPixel32(x, y);
            if ((argb & 0xFFFFFF) == 0) continue;
            shape->graphics().beginFill(0, double(argb >> 24) / 255.0);
            shape->graphics().drawCircle(x, y, 1);
            shape->graphics().endFill();
        }
    snapshot.dispose();
    // One circle per pixel makes a heavy drawing, so it is kept as a bitmap.
    shape->setCacheAsBitmap(true);
    return shape;
}

// A container needs both switches, since the first covers only the object itself. Objects that
// take no mouse input are left as they are.
void DisplayUtils::setDisplayObjectNotEnable(rt::DisplayObject& display) {
    if (auto* i = dynamic_cast<rt::InteractiveObject*>(&display)) i->setMouseEnabled(false);
    if (auto* c = dynamic_cast<rt::DisplayObjectContainer*>(&display)) c->setMouseChildren(false);
}

// Taken from the first line and cut to a whole number, so 15.8 gives 15.
int DisplayUtils::getTextFieldLineHeight(const rt::TextField& field) {
    return int(field.getLineMetrics(0).height);
}

// Top of the caret's line, found from the character before the caret and taking every line to be
// as high as the first. With height 15 and that character on line index 2, the result is 30.
double DisplayUtils::getTextFieldCareLinePosY(const rt::TextField& field) {
    const int caret = field.caretIndex();
    const double lineHeight = getTextFieldLineHeight(field);
    if (caret <= 0) return 0;
    double y = lineHeight * field.getLineIndexOfChar(caret - 1);
    // A line break belongs to the line it ends, while the caret after it already stands on the
    // next one: 30 becomes 45.
    if (rt::charAt(field.text(), size_t(caret - 1)) == "\r") y += lineHeight;
    return y;
}

// Right edge of the character before the caret; 0 at the start of the text or when that character
// has no box.
double DisplayUtils::getTextFieldCareLinePosX(const rt::TextField& field) {
    const int caret = field.caretIndex();
    if (caret <= 0) return 0;
    auto box = field.getCharBoundaries(caret - 1);
    return box ? box->right() : 0;
}

void DisplayUtils::handleDisplay(bool visible, std::initializer_list<rt::DisplayObject*> displays) {
    for (auto* d : displays)
        if (d) d->setVisible(visible);
}

std::shared_ptr<rt::ColorMatrixFilter> DisplayUtils::grayFilter() {
    // The colour rows are equal, so red, green and blue come out the same; their weights add up to
    // 1, so white stays white. The last row keeps alpha. Every caller gets this same object, so a
    // change to it would reach all its users.
    static const auto filter = std::make_shared<rt::ColorMatrixFilter>(std::vector<double>{
        0.3086, 0.6094, 0.082, 0, 0, 0.3086, 0.6094, 0.082, 0, 0, 0.3086, 0.6094, 0.082, 0, 0, 0, 0, 0, 1, 0});
    return filter;
}

void DisplayUtils::layoutDisplayWithInnerRect(rt::DisplayObject& display, const geom::InnerRectangle* rect,
                                              double ownerWidth, double ownerHeight) {
    if (!rect) return;
    // The methods are looked up by name, so displays without them can be laid out too. Where they
    // exist, the property changes below form one batch; a return added before the commit would
    // leave it open.
    const rt::MethodInfo* begin = display.classInfo().findMethod("beginChanges");
    if (begin) begin->invoke(display, {});
    // Sizes that came from a component set may be anything, NaN included.
    rt::Rectangle r = rect->getInnerRect(rt::clampToInt(ownerWidth), rt::clampToInt(ownerHeight));
    // By name, so that a component's own size and position rules apply.
    display.set("x", r.x);
    display.set("y", r.y);
    // A zero size leaves that dimension alone (fixed-position locks only move).
    if (r.width != 0) display.set("width", r.width);
    if (r.height != 0) display.set("height", r.height);
    if (begin)
        if (const rt::MethodInfo* commit = display.classInfo().findMethod("commitChanges"))
            commit->invoke(display, {});
}

// An object with its own frame rule goes first, even if it is also a movie clip. A clip with a
// single frame is not touched, and other displays are ignored.
void DisplayUtils::setFrame(rt::DisplayObject& display, int frame) {
    if (auto* framed = dynamic_cast<ui::IFramed*>(&display)) {
        framed->setFrame(frame);
    } else if (auto* clip = dynamic_cast<rt::MovieClip*>(&display)) {
        if (clip->totalFrames() > 1) clip->gotoAndStop(frame);
    }
}

namespace {
using Display = std::shared_ptr<rt::DisplayObject>;
using Field = std::shared_ptr<rt::TextField>;
rt::Point pointOf(const rt::Value& v) {
    rt::PointF p = rt::pointFromValue(v);
    return {p.x, p.y};
}
rt::Value rectangleValue(const rt::Rectangle& r) {
    return rt::rectToValue(rt::RectF(r));
}
} // namespace

// The wrappers turn runtime values into the C++ types. Where a display, field or bitmap is
// required, null gives an empty result or does nothing.
VORNA_DEFINE_CLASS(DisplayUtils, "com.brelwick.utils.DisplayUtils") {
    cls.staticMethod("isInTheStage",
                     +[](rt::Value p, Display container) { return isInTheStage(pointOf(p), container.get()); })
        .staticMethod("getVisibleSize", +[](Display d) { return d ? rectangleValue(getVisibleSize(*d)) : rt::Value(); })
        .staticMethod("getTextFieldMaxLineWidth",
                      +[](std::string text, std::shared_ptr<rt::TextFormat> format, bool html) {
                          return getTextFieldMaxLineWidth(text, format, html);
                      })
        .staticMethod("isTargetOrContain", +[](Display t, Display c) { return isTargetOrContain(t.get(), c.get()); })
        .staticMethod("getPointFromObject", +[](rt::Value p, Display from, Display to) {
            if (!from || !to) return rt::Value();
            rt::Point q = getPointFromObject(pointOf(p), *from, *to);
            return rt::pointToValue({q.x, q.y});
        })
        .staticMethod("fullInRect", +[](Display d, rt::Value r, rt::Value zoomOut) {
            if (!d) return rt::Value();
            const rt::RectF f = rt::rectFromValue(r);
            // An omitted argument means true, like the C++ default, so undefined is tested before
            // the conversion to bool.
            const bool zoom = zoomOut.isUndefined() || zoomOut.toBool();
            return rectangleValue(fullInRect(*d, {f.x, f.y, f.width, f.height}, zoom));
        })
        .staticMethod("drawRectShape", +[](double w, double h, std::shared_ptr<rt::Shape> shape) {
            return drawRectShape(w, h, std::move(shape));
        })
        .staticMethod("drawTextShape", +[](Field f) { return f ? drawTextShape(*f) : nullptr; })
        .staticMethod("setDisplayObjectNotEnable", +[](Display d) {
            if (d) setDisplayObjectNotEnable(*d);
        })
        .staticMethod("getTextFieldLineHeight", +[](Field f) { return f ? getTextFieldLineHeight(*f) : 0; })
        .staticMethod("getTextFieldCareLinePosY", +[](Field f) { return f ? getTextFieldCareLinePosY(*f) : 0.0; })
        .staticMethod("getTextFieldCareLinePosX", +[](Field f) { return f ? getTextFieldCareLinePosX(*f) : 0.0; })
        .staticMethod("handleDisplay", +[](bool visible, rt::ArrayPtr displays) {
            if (!displays) return;
            // Repeats the loop of handleDisplay, as an initializer list cannot be built from a
            // runtime array. Entries that are not display objects are skipped.
            for (const rt::Value& v : *displays)
                if (auto d = v.as<rt::DisplayObject>()) d->setVisible(visible);
        })
        .staticAccessor("grayFilter", [] { return rt::Value(rt::ObjectPtr(grayFilter())); })
        .staticMethod("getHitArea", +[](std::shared_ptr<rt::BitmapData> data, rt::Value step) {
            // An omitted step becomes 2, as in the C++ declaration.
            return data ? getHitArea(*data, step.isUndefined() ? 2 : step.toInt()) : nullptr;
        })
        .staticMethod("layoutDisplayWithInnerRect", +[](Display d, std::shared_ptr<geom::InnerRectangle> rect, double w,
                                                        double h) {
            if (d) layoutDisplayWithInnerRect(*d, rect.get(), w, h);
        })
        .staticMethod("setFrame", +[](Display d, int frame) {
            if (d) setFrame(*d, frame);
        });
}

} // namespace utils

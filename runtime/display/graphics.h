#pragma once
// Recorded vector drawing of a shape or sprite: fills (solid, gradient, bitmap),
// line styles and path commands, replayed into Cairo. Fills use the even-odd
// rule; each stroke is drawn over the fill it was recorded in.
#include "runtime/core/class_builder.h"
#include "runtime/display/geometry.h"

#include <cairo.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace rt {

class BitmapData;
class DisplayObject;

struct GradientSpec {
    bool radial = false;
    std::vector<uint32_t> colors; // 0xRRGGBB
    std::vector<double> alphas;   // 0..1
    std::vector<int> ratios;      // 0..255
    Affine matrix;                // gradient box: maps the unit gradient square (-819.2..819.2)
    std::string spreadMethod = "pad";
    double focalPointRatio = 0;
};

// The matrix of a gradient box of the given size, rotation (radians) and offset.
Affine gradientBox(double width, double height, double rotation = 0, double tx = 0, double ty = 0);

class Graphics : public Object {
    VORNA_OBJECT(Graphics, Object)
public:
    // `owner` is told about every change (its cached bounds and pictures go stale).
    explicit Graphics(DisplayObject* owner = nullptr);
    ~Graphics() override;

    void clear();
    void beginFill(uint32_t color, double alpha = 1);
    void beginGradientFill(const GradientSpec& g);
    void beginBitmapFill(std::shared_ptr<BitmapData> bmp, std::optional<Affine> matrix = std::nullopt,
                         bool repeat = true, bool smooth = false);
    void endFill();
    // thickness NaN ends lines; 0 is a hairline.
    void lineStyle(double thickness = NAN, uint32_t color = 0, double alpha = 1, bool pixelHinting = false,
                   std::string scaleMode = "normal", std::string caps = "round", std::string joints = "round",
                   double miterLimit = 3);
    void lineGradientStyle(const GradientSpec& g);
    void moveTo(double x, double y);
    void lineTo(double x, double y);
    void curveTo(double cx, double cy, double ax, double ay);
    void cubicCurveTo(double c1x, double c1y, double c2x, double c2y, double ax, double ay);
    void drawRect(double x, double y, double w, double h);
    // ellipseHeight NaN means the same as ellipseWidth (the corner ellipse's full size).
    void drawRoundRect(double x, double y, double w, double h, double ellipseWidth,
                       double ellipseHeight = NAN);
    void drawCircle(double x, double y, double r);
    void drawEllipse(double x, double y, double w, double h);

    bool empty() const { return ops_.empty(); }
    RectF bounds(bool includeStrokes) const;
    bool hitTest(PointF local, bool includeStrokes = true) const;
    // Replays the drawing with the given CTM already set on cr.
    void render(cairo_t* cr, double alpha) const;

    // The parts of a compiled drawing (graphics_compiler.h).
    struct Paint;
    struct StrokeStyle;

private:
    struct Op;
    struct Item;
    struct Compiled;
    class Compiler;
    bool setSource(cairo_t* cr, const Item& it, double alpha) const;
    void push(Op op);
    void changed();
    const Compiled& compiled() const;
    Value beginGradientFillValue(Args args);
    Value lineGradientStyleValue(Args args);
    Value beginBitmapFillValue(Args args);
    Value lineStyleValue(Args args);
    void drawRoundRectValue(double x, double y, double w, double h, double ew, Value eh);

    DisplayObject* owner_;
    std::vector<Op> ops_;
    mutable std::unique_ptr<Compiled> compiled_;
};

} // namespace rt

#pragma once
// The inside of Graphics: the recorded operations and what they compile to, a
// list of fills and strokes ready for Cairo. Only the Graphics sources use it.
#include "runtime/display/graphics.h"
#include "runtime/render/cairo_handle.h"

#include <optional>
#include <string>
#include <vector>

namespace rt {

struct Graphics::Op {
    enum Kind {
        Fill,
        GradientFill,
        BitmapFill,
        EndFill,
        Line,
        LineGradient,
        Move,
        LineTo,
        Curve,
        Cubic,
        Rect,
        RoundRect,
        Ellipse
    } kind;
    explicit Op(Kind k) : kind(k) {}
    double v[6] = {0, 0, 0, 0, 0, 0};
    uint32_t color = 0;
    std::shared_ptr<GradientSpec> gradient;
    std::shared_ptr<BitmapData> bitmap;
    Affine matrix;
    bool flag = false, flag2 = false;
    std::string caps, joints;
};

// What a fill or stroke is painted with: solid colour, gradient or bitmap.
struct Graphics::Paint {
    uint32_t color = 0;
    double alpha = 1;
    std::shared_ptr<GradientSpec> gradient;
    std::shared_ptr<BitmapData> bitmap;
    Affine bitmapMatrix;
    bool repeat = true, smooth = false;
};

struct Graphics::StrokeStyle {
    double width = 1;
    cairo_line_cap_t cap = CAIRO_LINE_CAP_ROUND;
    cairo_line_join_t join = CAIRO_LINE_JOIN_ROUND;
    double miter = 3;
    bool hairline = false;
    double halfWidth() const { return hairline ? 0.5 : width / 2; }
};

// A fill or a stroke ready for Cairo: its path and its paint. Owns its path, so
// it moves but never copies.
struct Graphics::Item {
    bool stroke = false;
    Paint paint;
    StrokeStyle line;
    CairoPath path;
    RectF extents;
    // The gradient pattern made for the last alpha it was drawn with.
    mutable CairoPattern pattern;
    mutable double patternAlpha = -1;
};

struct Graphics::Compiled {
    std::vector<Item> items;
    RectF fillBounds, strokeBounds;
};

// Turns the recorded operations into items, in drawing order: each fill is
// followed by the strokes drawn while it was open.
class Graphics::Compiler {
public:
    explicit Compiler(cairo_t* scratch) : cr_(scratch) {}
    std::unique_ptr<Compiled> run(const std::vector<Op>& ops);

private:
    struct LineState {
        Paint paint;
        StrokeStyle style;
    };
    void beginFill(const Op& op);
    void setLineStyle(const Op& op);
    void moveTo(double x, double y);
    void segment(const Op& op);
    void shape(const Op& op);
    void buildShape(const Op& op);

    // Appends to the open fill's path whatever `build` draws on the scratch context.
    template <typename Build>
    void fillAppend(Build&& build);
    void strokeMove(double x, double y);
    void strokeSegment(cairo_path_data_type_t type, std::initializer_list<PointF> points);
    void strokeShape(const cairo_path_t& shape);
    void flushStroke();
    void finishFill();
    RectF extentsOf(const cairo_path_t* path) const;

    cairo_t* cr_;
    std::unique_ptr<Compiled> out_ = std::make_unique<Compiled>();
    // The fill being recorded and the strokes waiting to be drawn over it.
    std::optional<Paint> fill_;
    CairoPath fillPath_;
    std::vector<Item> pendingStrokes_;
    std::optional<LineState> line_;
    // The stroke path under construction, as raw Cairo path data.
    std::vector<cairo_path_data_t> strokeData_;
    bool strokeHasSegment_ = false;
    double penX_ = 0, penY_ = 0;
};

// Cairo wants a context to build and measure paths; one scratch context serves all.
cairo_t* graphicsScratch();

} // namespace rt

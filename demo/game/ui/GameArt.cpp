// The interface's bitmaps, drawn in the loading art's palette. The interface package
// names them as resource links; the factory makes them by these names.
#include "demo/art/paint.h"
#include "loading/assets/ArtKit.h"
#include "runtime/core/class_builder.h"
#include "runtime/display/bitmap_data.h"

#include <cmath>
#include <utility>

namespace zeltu::art {
namespace {

namespace palette = loading::art;

// Leaves a closed path for the caller to fill or stroke. Only the four corner arcs are given,
// clockwise from the top right; cairo joins them with the straight sides. The new sub-path keeps a
// line from being drawn from an earlier point. Keep r within half of w and h, or the corners
// overlap.
void roundRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 1.5 * M_PI);
    cairo_close_path(cr);
}

// Paints a bitmap once at its natural size. The art classes derive from BitmapData
// directly: the factory takes only direct subclasses for bitmap data.
template <typename F> void paint(rt::BitmapData& data, F painter) {
    // Runs from the constructors' bodies, when the BitmapData base is already built and its
    // surface can be drawn on. The painter gets the bitmap's own size, and the data is marked
    // dirty only after the drawing is done.
    cairo_t* cr = cairo_create(data.surface());
    painter(cr, data.width(), data.height());
    cairo_destroy(cr);
    data.markDirty();
}

} // namespace

// A button face: dark wine plate, gold rim, a lighter top half.
class ButtonFace : public rt::BitmapData {
    VORNA_OBJECT(ButtonFace, rt::BitmapData)
public:
    // Both arguments are ignored: the face is 96 by 34 whatever size is asked for. The other
    // bitmaps here fix their size the same way.
    ButtonFace(int, int) : rt::BitmapData(96, 34, true, 0) {
        paint(*this, [](cairo_t* cr, int w, int h) {
              // The inset of 1 leaves room for the rim: a 1.6 wide stroke reaches 0.8 to each
              // side, so it starts 0.2 inside the edge.
              roundRect(cr, 1, 1, w - 2, h - 2, 8);
              cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, h);
              ::art::addStop(p, 0, 0x5A2A12);
              ::art::addStop(p, 0.5, 0x3A1A0C);
              ::art::addStop(p, 1, 0x1F0E07);
              cairo_set_source(cr, p);
              // Preserving the path lets the stroke below follow the same outline. Stroking after
              // the fill keeps the rim's inner half from being covered.
              cairo_fill_preserve(cr);
              // The context holds its own reference to the source, so ours is dropped here;
              // without this each face would leak a pattern.
              cairo_pattern_destroy(p);
              ::art::setColor(cr, palette::GOLD);
              cairo_set_line_width(cr, 1.6);
              cairo_stroke(cr);
              ::art::setColor(cr, palette::GOLD_LIGHT, 0.25);
              // For h = 34 the sheen is 14 high, from y 3 to 17, and so ends at the plate's
              // middle.
              roundRect(cr, 4, 3, w - 8, h / 2.0 - 3, 5);
              cairo_fill(cr);
          });
    }
};

// A panel for nine-slice scaling: night plate, gold rim and corner studs. Bars let the
// scene show through a little; windows are opaque.
namespace {
// Only the plate takes alpha; the rim and studs are drawn the same for both panels.
void paintPanel(rt::BitmapData& data, double alpha) {
    paint(data, [alpha](cairo_t* cr, int w, int h) {
        roundRect(cr, 1, 1, w - 2, h - 2, 9);
        ::art::setColor(cr, palette::NIGHT, alpha);
        cairo_fill_preserve(cr);
        ::art::setColor(cr, palette::GOLD);
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
        // At 48 by 48 the stud centres are at 6 and 42. Studs and rounded corners end within 10 of
        // each edge, so slice margins of at least 10 keep them from being stretched.
        for (double x : {6.0, w - 6.0})
            for (double y : {6.0, h - 6.0}) {
                ::art::setColor(cr, palette::GOLD_LIGHT);
                cairo_arc(cr, x, y, 2, 0, 2 * M_PI);
                cairo_fill(cr);
            }
    });
}
} // namespace

class Panel : public rt::BitmapData {
    VORNA_OBJECT(Panel, rt::BitmapData)
public:
    Panel(int, int) : rt::BitmapData(48, 48, true, 0) { paintPanel(*this, 0.9); }
};

class WindowPanel : public rt::BitmapData {
    VORNA_OBJECT(WindowPanel, rt::BitmapData)
public:
    WindowPanel(int, int) : rt::BitmapData(48, 48, true, 0) { paintPanel(*this, 1); }
};

// A round gold button with a coin on it.
class Coin : public rt::BitmapData {
    VORNA_OBJECT(Coin, rt::BitmapData)
public:
    Coin(int, int) : rt::BitmapData(44, 44, true, 0) {
        paint(*this, [](cairo_t* cr, int w, int h) {
              ::art::glow(cr, w / 2.0, h / 2.0, w / 2.0, h / 2.0, 0xFFD27A, 0.5);
              ::art::setColor(cr, palette::GOLD_DEEP);
              // Radius 15 around the centre at 22 leaves 7 on each side where the glow stays
              // visible.
              cairo_arc(cr, w / 2.0, h / 2.0, 15, 0, 2 * M_PI);
              cairo_fill(cr);
              ::art::setColor(cr, palette::GOLD_LIGHT);
              // Painted over the darker disc, this one leaves a rim 3 wide.
              cairo_arc(cr, w / 2.0, h / 2.0, 12, 0, 2 * M_PI);
              cairo_fill(cr);
              ::art::setColor(cr, palette::GOLD_DEEP);
              cairo_set_line_width(cr, 2);
              cairo_arc(cr, w / 2.0, h / 2.0, 8, 0, 2 * M_PI);
              cairo_stroke(cr);
          });
    }
};

// A small fold arrow pointing down.
class Arrow : public rt::BitmapData {
    VORNA_OBJECT(Arrow, rt::BitmapData)
public:
    Arrow(int, int) : rt::BitmapData(22, 22, true, 0) {
        paint(*this, [](cairo_t* cr, int w, int h) {
              ::art::setColor(cr, palette::NIGHT, 0.9);
              // Radius 10 plus half the 1.5 stroke is 10.75, just inside the 11 from centre to
              // edge.
              cairo_arc(cr, w / 2.0, h / 2.0, 10, 0, 2 * M_PI);
              cairo_fill_preserve(cr);
              ::art::setColor(cr, palette::GOLD);
              cairo_set_line_width(cr, 1.5);
              cairo_stroke(cr);
              // The arrow is an open path, stroked with the ring's colour and width, which are
              // still set. Its tip at x 11 is the bitmap's middle.
              cairo_move_to(cr, 6, 8);
              cairo_line_to(cr, 11, 14);
              cairo_line_to(cr, 16, 8);
              cairo_stroke(cr);
          });
    }
};

// The small map: the town's walls and roads seen from above.
class MiniMap : public rt::BitmapData {
    VORNA_OBJECT(MiniMap, rt::BitmapData)
public:
    MiniMap(int, int) : rt::BitmapData(150, 104, true, 0) {
        paint(*this, [](cairo_t* cr, int w, int h) {
              ::art::fillVertical(cr, w, h, 0xD9C08A, 0xB8995E);
              ::art::setColor(cr, 0x5A2A12);
              cairo_set_line_width(cr, 3);
              cairo_arc(cr, w / 2.0, h / 2.0, 38, 0, 2 * M_PI);
              cairo_stroke(cr);
              // Set only after the wall is stroked, since cairo uses the width in force at the
              // stroke; the roads keep the wall's colour.
              cairo_set_line_width(cr, 1.5);
              cairo_move_to(cr, 0, h / 2.0);
              cairo_line_to(cr, w, h / 2.0);
              cairo_move_to(cr, w / 2.0, 0);
              cairo_line_to(cr, w / 2.0, h);
              cairo_stroke(cr);
              ::art::setColor(cr, 0x8E1F14);
              // Drawn after the roads, so it covers their crossing.
              cairo_arc(cr, w / 2.0, h / 2.0, 5, 0, 2 * M_PI);
              cairo_fill(cr);
              ::art::setColor(cr, palette::GOLD_DEEP);
              cairo_set_line_width(cr, 2);
              // Comes last to cover the road ends at the edges; inset by 1 with a width of 2, the
              // frame lies wholly inside the bitmap.
              cairo_rectangle(cr, 1, 1, w - 2, h - 2);
              cairo_stroke(cr);
          });
    }
};

// The space map button: a night globe with its meridians in a gold ring.
class SpaceMap : public rt::BitmapData {
    VORNA_OBJECT(SpaceMap, rt::BitmapData)
public:
    SpaceMap(int, int) : rt::BitmapData(56, 56, true, 0) {
        paint(*this, [](cairo_t* cr, int w, int h) {
              const double cx = w / 2.0, cy = h / 2.0;
              ::art::setColor(cr, palette::GOLD_DEEP);
              // The whole disc is gold; the globe of radius 23 painted over it leaves a ring 4
              // wide.
              cairo_arc(cr, cx, cy, 27, 0, 2 * M_PI);
              cairo_fill(cr);
              // The inner circle sits up and to the left of the centre, so the globe looks lit
              // from there.
              cairo_pattern_t* p = cairo_pattern_create_radial(cx - 6, cy - 8, 2, cx, cy, 23);
              ::art::addStop(p, 0, 0x3C4E8A);
              ::art::addStop(p, 1, palette::NIGHT);
              cairo_set_source(cr, p);
              cairo_arc(cr, cx, cy, 23, 0, 2 * M_PI);
              cairo_fill(cr);
              cairo_pattern_destroy(p);
              ::art::setColor(cr, palette::GOLD_LIGHT);
              cairo_set_line_width(cr, 2);
              cairo_arc(cr, cx, cy, 23, 0, 2 * M_PI);
              cairo_stroke(cr);
              cairo_set_line_width(cr, 1.4);
              cairo_save(cr);
              cairo_translate(cr, cx, cy);
              cairo_scale(cr, 0.45, 1);
              cairo_arc(cr, 0, 0, 16, 0, 2 * M_PI);
              cairo_restore(cr);
              cairo_stroke(cr);
              // The straight lines also reach 16 from the centre, so the upright one meets the
              // ellipse at its poles.
              cairo_move_to(cr, cx, cy - 16);
              cairo_line_to(cr, cx, cy + 16);
              cairo_move_to(cr, cx - 16, cy);
              cairo_line_to(cr, cx + 16, cy);
              cairo_stroke(cr);
              ::art::setColor(cr, palette::GOLD_LIGHT, 0.9);
              // Two stars, at (38, 17) and (16, 37), each about 15 from the centre and so well
              // within the globe.
              for (auto [sx, sy] : {std::pair{cx + 10, cy - 11}, std::pair{cx - 12, cy + 9}}) {
                  cairo_arc(cr, sx, sy, 1.6, 0, 2 * M_PI);
                  cairo_fill(cr);
              }
          });
    }
};

VORNA_DEFINE_CLASS(ButtonFace, "zeltu.art.ButtonFace") {
    // Registers the two-int constructor, so that signature has to stay although the values go
    // unused.
    cls.constructor<int, int>();
}
VORNA_DEFINE_CLASS(Panel, "zeltu.art.Panel") {
    cls.constructor<int, int>();
}
VORNA_DEFINE_CLASS(Coin, "zeltu.art.Coin") {
    cls.constructor<int, int>();
}
VORNA_DEFINE_CLASS(Arrow, "zeltu.art.Arrow") {
    cls.constructor<int, int>();
}
// Registered apart from Panel because the opacity is fixed in the constructor and cannot be passed
// in.
VORNA_DEFINE_CLASS(WindowPanel, "zeltu.art.WindowPanel") {
    cls.constructor<int, int>();
}
VORNA_DEFINE_CLASS(MiniMap, "zeltu.art.MiniMap") {
    cls.constructor<int, int>();
}
VORNA_DEFINE_CLASS(SpaceMap, "zeltu.art.SpaceMap") {
    cls.constructor<int, int>();
}

} // namespace zeltu::art

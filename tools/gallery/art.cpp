/*
 * Paints sample pictures in code and defines two small components, all registered by name so that
 * they can be created without image files. The bitmap classes fill their pixels once, in the
 * constructor. LockDemo and TipBox leave shape drawing that depends on their size to
 * onProppertiesUpdate, which can run many times.
 */
#include "tools/gallery/art.h"

#include "geom/InnerRectangle.h"
#include "runtime/display/bitmap_data.h"
#include "runtime/display/shape.h"
#include "runtime/text/text_field.h"
#include "runtime/text/text_format.h"
#include "ui/core/Component.h"
#include "ui/tip/TipInterfaces.h"
#include "utils/DisplayUtils.h"

#include <algorithm>
#include <cmath>

namespace gallery {

namespace {

// Blends each 8-bit channel on its own and drops the fraction: 0x00 and 0xFF at t = 0.5 give 127.
// t = 0 gives a and t = 1 gives b; the clamp keeps a t outside that range from spilling into the
// neighbouring channel.
uint32_t mix(uint32_t a, uint32_t b, double t) {
    auto ch = [&](int shift) {
        double x = ((a >> shift) & 0xFF) * (1 - t) + ((b >> shift) & 0xFF) * t;
        return uint32_t(std::clamp(x, 0.0, 255.0)) << shift;
    };
    return ch(24) | ch(16) | ch(8) | ch(0);
}

// An evening sky over hills: a vertical gradient, a sun and a dark ridge.
class Sky : public rt::BitmapData {
    VORNA_OBJECT(Sky, rt::BitmapData)
public:
    // Width and height fall back separately to 96 and 64 when zero or negative, so the loops use
    // the bitmap's real size and not the arguments.
    Sky(int w, int h) : rt::BitmapData(w > 0 ? w : 96, h > 0 ? h : 64, false, 0xFF000000) {
        const int W = width(), H = height();
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                double t = double(y) / H;
                uint32_t c = mix(0xFF1B3A6B, 0xFFF2A65A, t);
                // Position and radius scale with the picture: at 96 by 64 the sun's centre is
                // (67.2, 28.8) and its radius 10.24.
                double sun = std::hypot(x - W * 0.7, y - H * 0.45);
                if (sun < H * 0.16) c = 0xFFFFE7A0;
                // The ridge swings between 0.70 and 0.86 of the height, over a little less than
                // one full wave, as 6 radians fall short of a whole turn. y grows downward, so a
                // larger y is below the ridge.
                double ridge = H * (0.78 + 0.08 * std::sin(x * 6.0 / W));
                if (y > ridge) c = 0xFF2E3B2A;
                setPixel32(x, y, c);
            }
    }
};

// A panel for nine-slice scaling: dark rim, gold corner studs, a light centre.
class PanelArt : public rt::BitmapData {
    VORNA_OBJECT(PanelArt, rt::BitmapData)
public:
    // The size arguments are ignored here and in the two classes below; their art has a fixed
    // size.
    PanelArt(int, int) : rt::BitmapData(48, 48, true, 0) {
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 48; ++x) {
                // Distance to the nearest side, 0 at the border: 0 and 1 are the rim, 2 to 7 the
                // brown band, 8 and up the centre. The studs also lie within the outer 8 pixels,
                // so slice borders of 8 keep them unstretched.
                int edge = std::min({x, y, 47 - x, 47 - y});
                uint32_t c = edge < 2 ? 0xFF3A2415 : edge < 8 ? 0xFF7A4B2A : 0xFFE9D8B4;
                bool stud = (std::hypot(x - 4, y - 4) < 3) || (std::hypot(x - 43, y - 4) < 3) ||
                            (std::hypot(x - 4, y - 43) < 3) || (std::hypot(x - 43, y - 43) < 3);
                setPixel32(x, y, stud ? 0xFFE8C440 : c);
            }
    }
};

// A cut gem with soft edges.
class Gem : public rt::BitmapData {
    VORNA_OBJECT(Gem, rt::BitmapData)
public:
    Gem(int, int) : rt::BitmapData(40, 40, true, 0) {
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x) {
                // Adding the two axis distances gives a diamond. Pixel (19, 19) has d = 1, while
                // (0, 19) has 20 and is skipped, which leaves it transparent.
                double d = std::abs(x - 19.5) + std::abs(y - 19.5);
                if (d > 19) continue;
                double a = std::clamp(19 - d, 0.0, 1.0);
                // The upper left quarter takes 60 % of the light colour and the rest 10 %, which
                // makes the gem look lit from that side.
                uint32_t c = mix(0xFF18A070, 0xFFB8FFE0, (x < 20 && y < 20) ? 0.6 : 0.1);
                setPixel32(x, y, (uint32_t(a * 255) << 24) | (c & 0xFFFFFF));
            }
    }
};

// A button face: a warm vertical gradient with a dark rim.
class ButtonArt : public rt::BitmapData {
    VORNA_OBJECT(ButtonArt, rt::BitmapData)
public:
    ButtonArt(int, int) : rt::BitmapData(120, 40, true, 0) {
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 120; ++x) {
                int edge = std::min({x, y, 119 - x, 39 - y});
                // The rim covers the first and last two rows, so the visible gradient runs from t
                // = 0.05 in row 2 to 0.925 in row 37.
                uint32_t c = edge < 2 ? 0xFF40200C : mix(0xFFE0903A, 0xFF9A4A18, y / 40.0);
                setPixel32(x, y, c);
            }
    }
};

// An owner box with one child placed by an inner rectangle, to show the lock rules.
class LockDemo : public ui::Component {
    VORNA_OBJECT(LockDemo, ui::Component)
public:
    LockDemo() {
        owner_ = std::make_shared<rt::Shape>();
        box_ = std::make_shared<rt::Shape>();
        // Slightly see-through, so that a box grown past its owner still shows the owner.
        box_->graphics().beginFill(0xE07020, 0.8);
        box_->graphics().drawRect(0, 0, 10, 10);
        // The owner goes in first, so the box is drawn on top of it.
        addChild(owner_);
        addChild(box_);
    }
    std::string innerRectString() const { return text_; }
    void setInnerRectString(std::string t) {
        // Parsed before the move below, which may leave t empty. The rectangle is applied to the
        // box in onProppertiesUpdate, not here.
        rect_ = geom::InnerRectangle::parse(t);
        text_ = std::move(t);
        onPropertiesChanged("innerRect");
    }

protected:
    void onProppertiesUpdate() override {
        Component::onProppertiesUpdate();
        // Without the clear, each update would stack another rectangle on the earlier ones, and a
        // shrunken owner would still show its old size.
        owner_->graphics().clear();
        owner_->graphics().lineStyle(1, 0x404040);
        owner_->graphics().beginFill(0xC8D2DC);
        owner_->graphics().drawRect(0, 0, width_, height_);
        utils::DisplayUtils::layoutDisplayWithInnerRect(*box_, rect_.get(), width_, height_);
    }

private:
    std::shared_ptr<rt::Shape> owner_, box_;
    geom::InnerRectanglePtr rect_;
    std::string text_;
};

// A tip: a dark rounded box with its text, and a notch toward the control.
class TipBox : public ui::Component, public ui::ITip {
    VORNA_OBJECT(TipBox, ui::Component)
public:
    TipBox() {
        field_ = rt::TextField::create();
        auto format = std::make_shared<rt::TextFormat>();
        format->set("size", 13);
        format->set("color", 0xFFF4D0u);
        field_->setDefaultTextFormat(format);
        field_->setAutoSize("left");
        field_->setX(8);
        field_->setY(5);
        addChild(field_);
    }
    rt::DisplayObject* asDisplayObject() override { return this; }
    rt::Value tipData() const override { return data_; }
    void setTipData(rt::Value d) override {
        data_ = std::move(d);
        // The field sizes itself to its text, so the text must be set before it is measured. The
        // 16 and 10 are twice the field's offsets of 8 and 5, giving equal margins: a field 100.4
        // wide makes the tip 101 + 16 = 117 wide.
        field_->setText(data_.toString());
        setWidth(std::ceil(field_->width()) + 16);
        setHeight(std::ceil(field_->height()) + 10);
    }
    // This tip does not follow the mouse, and the setter ignores a request to do so.
    bool isFollowMouse() const override { return false; }
    void setIsFollowMouse(bool) override {}
    void setDirection(int d) override {
        direction_ = d;
        onPropertiesChanged("direction");
    }

protected:
    void onProppertiesUpdate() override {
        Component::onProppertiesUpdate();
        graphics().clear();
        graphics().beginFill(0x2A2230, 0.92);
        graphics().drawRoundRect(0, 0, width_, height_, 10);
        graphics().endFill();
    }

private:
    std::shared_ptr<rt::TextField> field_;
    rt::Value data_;
    int direction_ = 0;
};

} // namespace

// Lookups by name use these strings, which can differ from the C++ names: PanelArt is
// "gallery.art.Panel". Renaming a C++ class does not affect them, but changing a string breaks
// code that asks for the old one.
VORNA_DEFINE_CLASS(Sky, "gallery.art.Sky") {
    cls.constructor<int, int>();
}
VORNA_DEFINE_CLASS(PanelArt, "gallery.art.Panel") {
    cls.constructor<int, int>();
}
VORNA_DEFINE_CLASS(Gem, "gallery.art.Gem") {
    cls.constructor<int, int>();
}
VORNA_DEFINE_CLASS(ButtonArt, "gallery.art.Button") {
    cls.constructor<int, int>();
}
VORNA_DEFINE_CLASS(LockDemo, "gallery.LockDemo") {
    cls.constructor<>().accessor("innerRectString", &LockDemo::innerRectString, &LockDemo::setInnerRectString);
}
VORNA_DEFINE_CLASS(TipBox, "gallery.TipBox") {
    cls.implements(ui::ITip::NAME).constructor<>();
}

void registerArt() {
    // The registrars above run at start-up; touching a class keeps this file linked in.
    (void)Sky::staticClass();
}

} // namespace gallery

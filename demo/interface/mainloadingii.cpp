// The "mainloadingii" interface module: the character creation screen's art (the hall,
// the six heroes with their heads, plates, rings and lights, the titles, buttons and the
// name plate) and the panel a new player sees over it while the game loads.
#include "demo/art/heroes.h"
#include "demo/art/paint.h"
#include "demo/interface/ProgressClip.h"
#include "runtime/core/class_builder.h"
#include "runtime/display/bitmap_data.h"
#include "runtime/display/shape.h"

#include <cmath>
#include <initializer_list>
#include <utility>
#include <string>

namespace demoart {

// The loading panel: title, notice, and a text and bar each for the whole load and for the current
// item. It keeps no pointers to these children, so their names are the only handle on them and
// must not change lightly.
class MainLoadingAssetII : public rt::MovieClip {
    VORNA_OBJECT(MainLoadingAssetII, rt::MovieClip)
public:
    static constexpr double W = 600, H = 380;
    MainLoadingAssetII() {
        namespace art = loading::art;
        rt::GradientSpec g;
        g.colors = {0x24110A, art::STAGE};
        g.alphas = {0.96, 0.96};
        g.ratios = {0, 255};
        // The angle is a quarter turn in radians, so the gradient runs from top to bottom instead
        // of left to right.
        g.matrix = rt::gradientBox(W, H, 1.5708);
        // The line style is set before the shape so that the rounded panel gets a gold edge.
        graphics().lineStyle(2, art::GOLD, 1);
        graphics().beginGradientFill(g);
        graphics().drawRoundRect(0, 0, W, H, 36);
        graphics().endFill();
        // Switches the outline off again, so the panel's edge style does not carry over to what is
        // drawn next.
        graphics().lineStyle();
        art::diamond(graphics(), W / 2, 0, 12, 12);
        auto title = art::goldText("txtTitle", W, 24);
        title->setY(60);
        title->setText("Dünyan hazırlanıyor");
        addChild(title);
        auto notice = art::goldText("notice", W - 80, 13);
        notice->setX(40);
        notice->setY(110);
        notice->setText("İlk giriş birkaç dakika sürebilir.");
        addChild(notice);
        // Left without text, as is childLoadPro below; whoever runs the load has to fill them in.
        // At 60 and 480 wide it leaves equal margins in the 600 wide panel and lines up with its
        // bar.
        auto total = art::goldText("loadPro", 480, 15);
        total->setX(60);
        total->setY(200);
        addChild(total);
        // The named holder is what gets added; the clip to move is its child "pro". That clip
        // starts on frame 1, so a new bar shows 1 % and not an empty one.
        addChild(progressBar("progressBarMc", 60, 226, 480, 16));
        auto item = art::goldText("childLoadPro", 480, 13);
        item->setX(60);
        item->setY(270);
        addChild(item);
        // The item's bar is shorter and thinner than the main one but centred like it: 100 + 400 +
        // 100 makes up the 600.
        addChild(progressBar("childProgressBarMc", 100, 294, 400, 10));
        setTotalFrames(1);
    }
};

namespace {

// A picture of a fixed size drawn once by a cairo routine.
class Painted : public rt::BitmapData {
public:
    // Runs the draw routine once, while the object is being built, on a bitmap that starts fully
    // clear, so whatever the routine leaves alone stays transparent. The routine receives the size
    // given here. It runs before any part of a derived class exists, so it must not use that
    // class's own fields.
    template <typename Draw> Painted(int w, int h, Draw draw) : rt::BitmapData(w, h, true, 0) {
        cairo_t* cr = cairo_create(surface());
        draw(cr, w, h);
        // The context is only needed for drawing and is released here; the pixels stay in the
        // bitmap's surface. markDirty() comes last, when the drawing is complete.
        cairo_destroy(cr);
        markDirty();
    }
};

// Centres the ink of the text, not its advance width, by measuring it and taking off the bearings.
// Ink 14 high with a y bearing of -11 in a 28 high picture puts the baseline at 7 + 11 = 18, so
// the ink fills rows 7 to 21. Text wider than the picture is cut off at both sides.
void centredText(cairo_t* cr, const char* text, double w, double h, double size, uint32_t colour) {
    cairo_select_font_face(cr, "Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, size);
    cairo_text_extents_t ext;
    // The extents depend on the font and size current in the context, so both have to be set
    // before measuring.
    cairo_text_extents(cr, text, &ext);
    // The shadow goes down first, one pixel right and down, so that the coloured text then covers
    // most of it.
    art::setColor(cr, 0x000000, 0.6);
    cairo_move_to(cr, (w - ext.width) / 2 - ext.x_bearing + 1, (h - ext.height) / 2 - ext.y_bearing + 1);
    cairo_show_text(cr, text);
    art::setColor(cr, colour);
    // Showing text moves the current point to its end, so the start has to be set again for the
    // second pass.
    cairo_move_to(cr, (w - ext.width) / 2 - ext.x_bearing, (h - ext.height) / 2 - ext.y_bearing);
    cairo_show_text(cr, text);
}

// Fills a rounded rectangle with a vertical gradient and strokes its rim. The path is inset by 1
// on each side, so the 2 pixel line fits wholly inside the picture. Width and height must each be
// at least 2r + 2, or the corner arcs run into each other.
void roundPlate(cairo_t* cr, double w, double h, double r, uint32_t top, uint32_t bottom, uint32_t rim) {
    // Forgets any earlier path; otherwise the first arc would be joined to it by a line.
    cairo_new_path(cr);
    // The four arcs go round clockwise from the top left corner. Cairo draws a straight line from
    // the end of one arc to the start of the next, which gives the sides without separate calls.
    cairo_arc(cr, r + 1, r + 1, r, M_PI, 1.5 * M_PI);
    cairo_arc(cr, w - r - 1, r + 1, r, 1.5 * M_PI, 2 * M_PI);
    cairo_arc(cr, w - r - 1, h - r - 1, r, 0, 0.5 * M_PI);
    cairo_arc(cr, r + 1, h - r - 1, r, 0.5 * M_PI, M_PI);
    cairo_close_path(cr);
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, h);
    art::addStop(p, 0, top);
    art::addStop(p, 1, bottom);
    cairo_set_source(cr, p);
    // Keeps the path after filling so that the rim can be stroked along the same outline.
    cairo_fill_preserve(cr);
    // Gives up only this function's reference; the context holds its own for as long as the
    // pattern is its source.
    cairo_pattern_destroy(p);
    art::setColor(cr, rim);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
}

// Side of the square plate behind a hero's head. The head picture is 86 wide, so centred on the
// plate it would leave 17 on each side.
constexpr int HEAD = 120;

} // namespace

// The hall behind the screen: 1400 x 700, the screen's view being 1400 x 800.
class CreationBack : public Painted {
    VORNA_OBJECT(CreationBack, rt::BitmapData)
public:
    // The arguments are accepted and ignored: the class is registered as taking two ints, but the
    // picture always has its own fixed size. The other pictures here follow the same pattern.
    explicit CreationBack(rt::Args = {}) : Painted(1400, 700, art::drawCreationHall) {}
};

// The two network hints (shown only where the site asks for them).
class NetHint1 : public Painted {
    VORNA_OBJECT(NetHint1, rt::BitmapData)
public:
    explicit NetHint1(rt::Args = {})
        : Painted(560, 28, [](cairo_t* cr, int w, int h) {
              // The plate has to come before the text, as it would otherwise paint over the words.
              roundPlate(cr, w, h, 8, 0x201810, 0x100C08, 0x806030);
              centredText(cr, "Bağlantın yavaşsa ilk yükleme biraz sürebilir.", w, h, 13, 0xF0D9A0);
          }) {}
};
class NetHint2 : public Painted {
    VORNA_OBJECT(NetHint2, rt::BitmapData)
public:
    explicit NetHint2(rt::Args = {})
        : Painted(560, 28, [](cairo_t* cr, int w, int h) {
              // Size, colours and font size repeat those of NetHint1 and are not shared, so a
              // change to one hint's look has to be made in the other too.
              roundPlate(cr, w, h, 8, 0x201810, 0x100C08, 0x806030);
              centredText(cr, "Sorun sürerse sayfayı yenileyip yeniden dene.", w, h, 13, 0xF0D9A0);
          }) {}
};

// Hero n standing (with room above the head for the titles' rise), its head, the head's
// plate, the ring under the pointer (over the small head, offset by (-15, -16)) and the
// light under the chosen head.
#define VORNA_HERO_PICTURES(N)                                                                                     \
    namespace hero##N {                                                                                            \
    class RoleIcon##N : public Painted {                                                                           \
        VORNA_OBJECT(RoleIcon##N, rt::BitmapData)                                                                  \
    public:                                                                                                        \
        explicit RoleIcon##N(rt::Args = {})                                                                        \
            : Painted(260, 380, [](cairo_t* cr, int w, int h) {                                                    \
                  cairo_translate(cr, 0, 100);                                                                     \
                  art::drawHeroBody(cr, N, w, h - 100);                                                            \
              }) {}                                                                                                \
    };                                                                                                             \
    class Head##N : public Painted {                                                                               \
        VORNA_OBJECT(Head##N, rt::BitmapData)                                                                      \
    public:                                                                                                        \
        explicit Head##N(rt::Args = {}) : Painted(86, 86, [](cairo_t* cr, int w, int) { art::drawHeroHead(cr, N, w); }) {} \
    };                                                                                                             \
    class HeadBg##N : public Painted {                                                                             \
        VORNA_OBJECT(HeadBg##N, rt::BitmapData)                                                                    \
    public:                                                                                                        \
        explicit HeadBg##N(rt::Args = {})                                                                          \
            : Painted(HEAD, HEAD, [](cairo_t* cr, int w, int) { art::drawHeadPlate(cr, N, w); }) {}                \
    };                                                                                                             \
    class SelectedBg##N : public Painted {                                                                         \
        VORNA_OBJECT(SelectedBg##N, rt::BitmapData)                                                                \
    public:                                                                                                        \
        explicit SelectedBg##N(rt::Args = {})                                                                      \
            : Painted(108, 108, [](cairo_t* cr, int w, int) { art::drawHeadRing(cr, N, w); }) {}                   \
    };                                                                                                             \
    class LightBg##N : public Painted {                                                                            \
        VORNA_OBJECT(LightBg##N, rt::BitmapData)                                                                   \
    public:                                                                                                        \
        explicit LightBg##N(rt::Args = {})                                                                         \
            : Painted(320, 60, [](cairo_t* cr, int w, int h) { art::drawHeadLight(cr, N, w, h); }) {}              \
    };                                                                                                             \
    }

// Each use makes a namespace with five picture classes, so 1 gives hero1::RoleIcon1, Head1,
// HeadBg1, SelectedBg1 and LightBg1. The number is pasted into the names and also passed to the
// drawing routines, so it must be a plain digit. The standing figure is 260 x 380, with its body
// drawn in the lower 280 rows after a shift of 100.
VORNA_HERO_PICTURES(1)
VORNA_HERO_PICTURES(2)
VORNA_HERO_PICTURES(3)
VORNA_HERO_PICTURES(4)
VORNA_HERO_PICTURES(5)
VORNA_HERO_PICTURES(6)

// clang-format off
VORNA_DEFINE_CLASS(hero1::RoleIcon1, "asset.mainloadingii.register.RoleIcon_1") { cls.constructorWithArgs({"int", "int"}); }
// The registered names do not follow the C++ ones exactly: Head1 is registered as head1, and
// RoleIcon1 as RoleIcon_1. Their spelling and case are part of the module's interface.
VORNA_DEFINE_CLASS(hero1::Head1, "asset.mainloadingii.register.head1") { cls.constructorWithArgs({"int", "int"}); }
VORNA_DEFINE_CLASS(hero1::HeadBg1, "asset.mainloadingii.register.headBg1") { cls.constructorWithArgs({"int", "int"}); }
VORNA_DEFINE_CLASS(hero1::SelectedBg1, "asset.mainloadingii.register.selectedBg1") { cls.constructorWithArgs({"int", "int"}); }
VORNA_DEFINE_CLASS(hero1::LightBg1, "asset.mainloadingii.register.lightBg1") { cls.constructorWithArgs({"int", "int"}); }
// The five lines repeat for each hero with only the number changed. A class paired with another
// hero's name would still compile and would simply show the wrong picture.
VORNA_DEFINE_CLASS(hero2::RoleIcon2, "asset.mainloadingii.register.RoleIcon_2") { cls.constructorWithArgs({"int", "int"}); }
VORNA_DEFINE_CLASS(hero2::Head2, "asset.mainloadingii.register.head2") { cls.constructorWithArgs({"int", "int"}); }
VORNA_DEFINE_CLASS(hero2::HeadBg2, "asset.mainloadingii.register.headBg2") { cls.constructorWithArgs({"int", "int"}); }
VORNA_DEFINE_CLASS(hero2::SelectedBg2, "asset.mainloadingii.register.selectedBg2") { cls.constructorWithArgs({"int", "int"}); }
VORNA_DEFINE_CLASS(hero2::LightBg2, "asset.mainloadingii.register.lightBg2") { cls.constructorWithArgs({"int", "int"}); }
VORNA_DEFINE_CLASS(hero3::RoleIcon3, "asset.mainloadingii.register.RoleIcon_3") { cls.constructorWithArgs({"int", "int"}); }
VORNA_DEFINE_CLASS(hero3::Head3, "asset.mainloadingii.register.head3") { cls.constructorWithArgs({"int", "int"}); }
VORNA_DEFINE_CLASS(hero3::HeadBg3, "asset.mainloadingii.register.headBg3") { cls.constructorWithArgs({"int", "int"}); }
VORNA_DEFINE_CLASS(hero3::SelectedBg3, "asset.mainloadingii.register.selectedBg3") { cls.constructorWithArgs({"int", "int"}); }
VORNA_DEFINE_CLASS(hero3::LightBg3, "asset.mainloadingii.register.lightBg3") { cls.constructorWithArgs({"int", "int"}); }
VORNA_DEFINE_CLASS(hero4::RoleIcon4, "asset.mainloadingii.register.RoleIcon_4") { cls.constructorWithArgs({"int", "int"}); }
VORNA_DEFINE_CLASS(hero4::Head4, "asset.mainloadingii.register.head4") { cls.constructorWithArgs({"int", "int"}); }
VORNA_DEFINE_CLASS(hero4::HeadBg4, "asset.mainloadingii.register.headBg4") { cls.constructorWithArgs({"int", "int"}); }
VORNA_DEFINE_CLASS(hero4::SelectedBg4, "asset.mainloadingii.register.selectedBg4") { cls.constructorWithArgs({"int", "int"}); }
VORNA_DEFINE_CLASS(hero4::LightBg4, "asset.mainloadingii.register.lightBg4") { cls.constructorWithArgs({"int", "int"}); }
VORNA_DEFINE_CLASS(hero5::RoleIcon5, "asset.mainloadingii.register.RoleIcon_5") { cls.constructorWithArgs({"int", "int"}); }
VORNA_DEFINE_CLASS(hero5::Head5, "asset.mainloadingii.register.head5") { cls.constructorWithArgs({"int", "int"}); }
VORNA_DEFINE_CLASS(hero5::HeadBg5, "asset.mainloadingii.register.headBg5") { cls.constructorWithArgs({"int", "int"}); }
VORNA_DEFINE_CLASS(hero5::SelectedBg5, "asset.mainloadingii.register.selectedBg5") { cls.constructorWithArgs({"int", "int"}); }
VORNA_DEFINE_CLASS(hero5::LightBg5, "asset.mainloadingii.register.lightBg5") { cls.constructorWithArgs({"int", "int"}); }
// A further hero would need its own use of VORNA_HERO_PICTURES above as well as five lines like
// these.
VORNA_DEFINE_CLASS(hero6::RoleIcon6, "asset.mainloadingii.register.RoleIcon_6") { cls.constructorWithArgs({"int", "int"}); }
VORNA_DEFINE_CLASS(hero6::Head6, "asset.mainloadingii.register.head6") { cls.constructorWithArgs({"int", "int"}); }
VORNA_DEFINE_CLASS(hero6::HeadBg6, "asset.mainloadingii.register.headBg6") { cls.constructorWithArgs({"int", "int"}); }
VORNA_DEFINE_CLASS(hero6::SelectedBg6, "asset.mainloadingii.register.selectedBg6") { cls.constructorWithArgs({"int", "int"}); }
VORNA_DEFINE_CLASS(hero6::LightBg6, "asset.mainloadingii.register.lightBg6") { cls.constructorWithArgs({"int", "int"}); }
// clang-format on

// A title of a calling, as the figure background's members title1, title3 and title5.
std::shared_ptr<rt::Sprite> titlePlate(const std::string& name, const std::string& text, const std::string& line,
                                       double y) {
    namespace art = loading::art;
    // Builds a detached plate with a large name and a small line under it; the caller adds it to a
    // parent. All plates share x = 880, and only the height on the screen is passed in.
    auto plate = std::make_shared<rt::Sprite>();
    plate->setName(name);
    plate->setX(880);
    plate->setY(y);
    art::plate(plate->graphics(), 0, 0, 230, 56, 14);
    // Both labels are as wide as the plate, so their text is aligned over all of it. Their child
    // names are the same on every plate, so a lookup has to go through the plate's own name first.
    auto big = art::goldText("name", 230, 20);
    big->setY(4);
    big->setText(text);
    plate->addChild(big);
    auto small = art::goldText("line", 230, 11);
    small->setY(32);
    small->setText(line);
    plate->addChild(small);
    return plate;
}

class MainFigureBg : public rt::MovieClip {
    VORNA_OBJECT(MainFigureBg, rt::MovieClip)
public:
    MainFigureBg() {
        // Empty here, and added before the titles so that a figure placed in it later is drawn
        // behind them.
        auto body = std::make_shared<rt::Sprite>();
        body->setName("bodyContainer");
        addChild(body);
        // The plates are 56 high and 110 apart, covering 90 to 146, 200 to 256 and 310 to 366,
        // which leaves 54 between neighbours.
        addChild(titlePlate("title1", "Savaşçı", "kalkan ve kılıç", 90));
        addChild(titlePlate("title3", "Okçu", "uzaktan, sessizce", 200));
        addChild(titlePlate("title5", "Büyücü", "yıldızların bilgisi", 310));
        setTotalFrames(1);
    }
};

class FigureNameBg : public rt::Sprite {
    VORNA_OBJECT(FigureNameBg, rt::Sprite)
public:
    FigureNameBg() {
        namespace art = loading::art;
        art::plate(graphics(), 0, 0, 266, 32, 10);
        // The label takes the left 96 of the 266 wide plate and leaves the other 170 free.
        auto label = art::goldText("label", 96, 13);
        label->setY(7);
        label->setText("Adın");
        addChild(label);
    }
};

class BtnOkBg : public Painted {
    VORNA_OBJECT(BtnOkBg, rt::BitmapData)
public:
    explicit BtnOkBg(rt::Args = {})
        : Painted(200, 54, [](cairo_t* cr, int w, int h) {
              // Clear rows on top: the name's description line ends 5 pixels into the button.
              cairo_translate(cr, 0, TOP_CLEARANCE);
              // The shift and the reduced height belong together: the plate is 54 - 7 = 47 high
              // and ends exactly at the picture's lower edge. Its radius of 18 needs at least 38,
              // so there is room. With the description line reaching 5 pixels in, 2 clear rows
              // remain above the rim.
              roundPlate(cr, w, h - TOP_CLEARANCE, 18, 0xE8C470, 0x9A6A20, 0xFFF0B0);
          }) {}
    // Being a static constant, it can be read by the drawing lambda, which captures nothing and
    // runs before the object is complete.
    static constexpr int TOP_CLEARANCE = 7;
};
class BtnOkTxt : public Painted {
    VORNA_OBJECT(BtnOkTxt, rt::BitmapData)
public:
    // Only the caption, on a clear ground, as a picture separate from the button's plate. A longer
    // text has to fit in 120 pixels or it loses its ends.
    explicit BtnOkTxt(rt::Args = {})
        : Painted(120, 28, [](cairo_t* cr, int w, int h) { centredText(cr, "Oyuna Başla", w, h, 17, 0x3A1E08); }) {}
};

// A die showing five: a pale plate with dots at the four corners and in the middle.
class ShaiziBtn : public Painted {
    VORNA_OBJECT(ShaiziBtn, rt::BitmapData)
public:
    explicit ShaiziBtn(rt::Args = {})
        : Painted(40, 40, [](cairo_t* cr, int w, int h) {
              roundPlate(cr, w, h, 8, 0xFFFFFF, 0xD8D0C0, 0x806030);
              // Set after the plate, because roundPlate() leaves its rim colour as the current
              // one.
              art::setColor(cr, 0x8A1A10);
              // Positions are shares of the side, so 0.3, 0.5 and 0.7 of 40 give 12, 20 and 28.
              // The first pair is written with its type because the list takes its element type
              // from it; the bare braces after it could not supply one.
              for (auto [x, y] : {std::pair{0.3, 0.3}, {0.7, 0.3}, {0.5, 0.5}, {0.3, 0.7}, {0.7, 0.7}}) {
                  cairo_arc(cr, w * x, h * y, 3.5, 0, 2 * M_PI);
                  // Filling also clears the path, so the next dot starts afresh and is not joined
                  // to this one by a line.
                  cairo_fill(cr);
              }
          }) {}
};

class TipsBg : public Painted {
    VORNA_OBJECT(TipsBg, rt::BitmapData)
public:
    // Just the plate, with no text of its own; it shares the rim colour of the network hints.
    explicit TipsBg(rt::Args = {})
        : Painted(270, 90, [](cairo_t* cr, int w, int h) { roundPlate(cr, w, h, 10, 0x1A1420, 0x0C0810, 0x806030); }) {}
};

VORNA_DEFINE_CLASS(MainLoadingAssetII, "asset.loading.MainLoadingAssetII") {
    // Built without arguments, unlike the pictures, which are registered with two ints.
    cls.constructor<>();
}

// The same registration as the hero lines above, for the pictures that come only once. The two
// ints reach the constructor as its rt::Args, which it ignores.
#define VORNA_PICTURE(Type, Name)                                                                                      \
    VORNA_DEFINE_CLASS(Type, Name) { cls.constructorWithArgs({"int", "int"}); }

// Some registered names differ from the class names: CreationBack is Back, and the two hints are
// Back01 and Back02. Renaming a class here is harmless, but changing its string changes what the
// module offers.
VORNA_PICTURE(CreationBack, "asset.mainloadingii.register.Back")
VORNA_PICTURE(NetHint1, "asset.mainloadingii.register.Back01")
VORNA_PICTURE(NetHint2, "asset.mainloadingii.register.Back02")
VORNA_PICTURE(BtnOkBg, "asset.mainloadingii.register.btnOkBg")
VORNA_PICTURE(BtnOkTxt, "asset.mainloadingii.register.btnOkTxt")
VORNA_PICTURE(ShaiziBtn, "asset.mainloadingii.register.ShaiziBtn")
VORNA_PICTURE(TipsBg, "asset.mainloadingii.register.TipsBg")
VORNA_DEFINE_CLASS(MainFigureBg, "asset.mainloadingii.register.MainFigureBg") {
    cls.constructor<>();
}
// This name begins with a small letter, unlike MainFigureBg just above, and the difference has to
// be kept.
VORNA_DEFINE_CLASS(FigureNameBg, "asset.mainloadingii.register.figureNameBg") {
    cls.constructor<>();
}

} // namespace demoart

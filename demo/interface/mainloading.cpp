// The "mainloading" interface module: the main loading screen's art, with its named
// parts, and the loading background bitmap used when the downloaded one does not fit.
#include "demo/art/paint.h"
#include "demo/art/pictures.h"
#include "demo/interface/ProgressClip.h"
#include "runtime/core/class_builder.h"
#include "runtime/display/bitmap_data.h"
#include "runtime/display/shape.h"

namespace demoart {

// Supplies named parts for others to fill: the two progress texts start empty and the bars start
// at frame 1. Children are drawn in the order they are added, so the background holder stays
// beneath the frame and the texts.
class MainLoadingAsset : public rt::MovieClip {
    VORNA_OBJECT(MainLoadingAsset, rt::MovieClip)
public:
    MainLoadingAsset() {
        namespace art = loading::art;
        // An empty holder for the background. At (20, 20) a 960 x 560 picture ends at (980, 580),
        // 2 inside the frame line on each side.
        auto bg = std::make_shared<rt::Sprite>();
        bg->setName("maxLoadingBg");
        bg->setX(20);
        bg->setY(20);
        addChild(bg);
        auto frame = std::make_shared<rt::Shape>();
        frame->graphics().lineStyle(3, art::GOLD, 1);
        frame->graphics().drawRoundRect(18, 18, 964, 564, 16);
        // Ends the outline so that it does not carry over to the diamonds.
        frame->graphics().lineStyle();
        // The two loops pair up the rectangle's corners: 18 + 964 is 982 and 18 + 564 is 582.
        for (double x : {18.0, 982.0})
            for (double y : {18.0, 582.0})
                art::diamond(frame->graphics(), x, y, 9, 9);
        addChild(frame);

        auto total = art::goldText("loadPro", 500, 15);
        total->setX(250);
        total->setY(486);
        addChild(total);
        addChild(progressBar("progressBarMc", 250, 510, 500, 16));
        auto item = art::goldText("childLoadPro", 500, 13);
        item->setX(250);
        item->setY(532);
        addChild(item);
        addChild(progressBar("childProgressBarMc", 300, 554, 400, 10));
        auto tips = art::goldText("netTips", 960, 13);
        tips->setX(20);
        tips->setY(40);
        tips->setText("Bağlantın yavaşsa ilk yükleme biraz sürebilir.");
        addChild(tips);
        setTotalFrames(1);
    }
};

// The fallback background, 960 x 560 like the downloaded one.
class MainLoadingBg : public rt::BitmapData {
    VORNA_OBJECT(MainLoadingBg, rt::BitmapData)
public:
    // The arguments are accepted but not used; the size is fixed and the bitmap is opaque.
    explicit MainLoadingBg(rt::Args = {}) : rt::BitmapData(960, 560, false, 0xFF0E0805) {
        cairo_t* cr = cairo_create(surface());
        art::drawDusk(cr, 960, 560);
        cairo_destroy(cr);
        // Cairo writes straight to the surface, so the bitmap has to be told that its pixels
        // changed.
        markDirty();
    }
};

VORNA_DEFINE_CLASS(MainLoadingAsset, "asset.loading.MainLoadingAsset") {
    cls.constructor<>();
}
VORNA_DEFINE_CLASS(MainLoadingBg, "asset.loading.MainLoadingBg") {
    cls.constructorWithArgs({"int", "int"});
}

} // namespace demoart

// The "mainloadingii" interface module: the panel a new player sees over character
// creation while the game loads.
#include "demo/interface/ProgressClip.h"
#include "runtime/core/class_builder.h"

namespace demoart {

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
        g.matrix = rt::gradientBox(W, H, 1.5708);
        graphics().lineStyle(2, art::GOLD, 1);
        graphics().beginGradientFill(g);
        graphics().drawRoundRect(0, 0, W, H, 36);
        graphics().endFill();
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
        auto total = art::goldText("loadPro", 480, 15);
        total->setX(60);
        total->setY(200);
        addChild(total);
        addChild(progressBar("progressBarMc", 60, 226, 480, 16));
        auto item = art::goldText("childLoadPro", 480, 13);
        item->setX(60);
        item->setY(270);
        addChild(item);
        addChild(progressBar("childProgressBarMc", 100, 294, 400, 10));
        setTotalFrames(1);
    }
};

VORNA_DEFINE_CLASS(MainLoadingAssetII, "asset.loading.MainLoadingAssetII") {
    cls.constructor<>();
}

} // namespace demoart

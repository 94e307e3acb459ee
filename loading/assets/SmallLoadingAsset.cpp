/*
 * Builds the small loading screen's percentage display from drawn shapes and two text fields, and
 * registers it under the class name held in SmallLoading::ASSET.
 */
#include "loading/assets/SmallLoadingAsset.h"

#include "loading/assets/ArtKit.h"

namespace loading::assets {

SmallLoadingAsset::SmallLoadingAsset() {
    constexpr double W = 150, H = 44;
    auto mc = std::make_shared<rt::Sprite>();
    mc->setName("PercentageMc");
    art::plate(mc->graphics(), 12, 0, W - 24, H, H);
    art::diamond(mc->graphics(), 8, H / 2, 8, 9);
    art::diamond(mc->graphics(), W - 8, H / 2, 8, 9);
    // Turkish puts the sign before the number ("%50"), as the other loading texts do.
    auto sign = art::goldText("txtSign", 30, 18, rt::TextAlign::Right);
    sign->setX(38);
    sign->setY(11);
    sign->setText("%");
    // The sign ends at x 68 and the number starts at 66, so one to three digits grow rightwards,
    // away from the sign.
    auto number = art::goldText("txtPercent", 52, 22, rt::TextAlign::Left);
    number->setX(66);
    number->setY(7);
    number->setText("1");
    mc->addChild(number);
    mc->addChild(sign);
    addChild(mc);
    setMouseChildren(false);
}

VORNA_DEFINE_CLASS(SmallLoadingAsset, "asset.loading.SmallLoadingAsset") {
    cls.constructor<>();
}

} // namespace loading::assets

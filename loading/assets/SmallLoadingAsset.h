#pragma once
// The small loading screen's percentage display: a gold-rimmed plate whose child
// "PercentageMc" holds the number field "txtPercent" and a percent sign.
#include "runtime/core/class_builder.h"
#include "runtime/display/sprite.h"

namespace loading::assets {

class SmallLoadingAsset : public rt::Sprite {
    VORNA_OBJECT(SmallLoadingAsset, rt::Sprite)
public:
    static constexpr const char* NAME = "asset.loading.SmallLoadingAsset";
    SmallLoadingAsset();
};

} // namespace loading::assets

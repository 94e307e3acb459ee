#pragma once
// The registration loading display: a 100-frame clip whose frame is the progress. Its
// children "bg1" and "bg2" are two-frame clips: frame 1 the dusk plate, frame 2 the
// night plate of the other site family.
#include "runtime/core/class_builder.h"
#include "runtime/display/shape.h"
#include "runtime/display/sprite.h"

namespace loading::assets {

class RegisterLoadingMc2 : public rt::MovieClip {
    VORNA_OBJECT(RegisterLoadingMc2, rt::MovieClip)
public:
    static constexpr const char* NAME = "asset.smallloading.RegisterLoadingMc2";
    static constexpr double WIDTH = 420;
    static constexpr double HEIGHT = 150;
    RegisterLoadingMc2();

protected:
    void frameChanged() override;

private:
    std::shared_ptr<rt::Shape> bar_;
    std::shared_ptr<rt::Shape> griffinMark_;
};

} // namespace loading::assets

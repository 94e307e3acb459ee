#pragma once
// The frame-animated loading display of the new-player launch: the loader module's own
// registration art, one timeline frame per percent, centred on the stage's top layer
// over a clear background that takes the pointer.
#include "runtime/core/class_builder.h"
#include "runtime/display/sprite.h"

#include <functional>
#include <memory>

namespace loading {

class RegisterLoading : public rt::Sprite {
    VORNA_OBJECT(RegisterLoading, rt::Sprite)
public:
    static constexpr const char* ASSET = "asset.smallloading.RegisterLoadingMc2";

    static std::shared_ptr<RegisterLoading> instance();
    static bool hasInstance();

    RegisterLoading();
    void show();
    void hide();
    void setProgress(int frame);
    void exit(std::function<void()> callback = nullptr);
    // `progress` is written by name; reading it gives nothing.
    int progressForName() const { return 0; }
    rt::Value exitByName(rt::Args args);
    void dispose();

    rt::MovieClip* loadingMc() const { return _loadingMc.get(); }

private:
    std::shared_ptr<rt::MovieClip> _loadingMc;
};

} // namespace loading

// The new-player path's entry from the launch choice: character creation while the
// host's core preloads, then NormalLuncher with the character-creation loading screen.
#include "game-loader/loading.h"

#include "game-loader/LoginPreload.h"
#include "game-loader/RegisterLuncher.h"
#include "runtime/display/stage.h"
#include "toplevel/StageReferance.h"

namespace gameloader {

void Loading::startNewPlayerPath() {
    LoginPreload::setup(config_, account_);
    auto* stage = toplevel::StageReferance::stage();
    auto stagePtr = stage ? std::static_pointer_cast<rt::Stage>(stage->shared_from_this()) : nullptr;
    std::weak_ptr<Loading> weak = self<Loading>();
    registerLuncher_ = RegisterLuncher::create();
    registerLuncher_->showMessage = [weak](const std::string& text) {
        if (auto owner = weak.lock()) owner->showLaunchFailure(text);
    };
    registerLuncher_->lunch(config_, account_, stagePtr);
}

} // namespace gameloader

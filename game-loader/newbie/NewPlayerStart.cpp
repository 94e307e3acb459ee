// The new-player path's entry from the launch choice: character creation, then
// NormalLuncher with its own loading screen and a completion callback.
#include "game-loader/loading.h"

#include "runtime/util/trace.h"

namespace gameloader {

void Loading::startNewPlayerPath() {
    // Character creation is not built yet: the run stops at the small loading screen.
    rt::trace("Loading", "new-player path for user " + account_->get("userId").toString() + " not available yet");
}

} // namespace gameloader

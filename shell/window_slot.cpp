#include "shell/window_slot.h"

#include <string>

namespace shell {

WindowSlot WindowSlot::take(const std::filesystem::path& dir) {
    WindowSlot slot;
    for (int i = 0; i < SLOTS; ++i) {
        const std::filesystem::path file = dir / ("pencere" + (i ? std::to_string(i) : std::string()) + ".kilit");
        if (auto lock = rt::FileLock::acquire(file, 0)) {
            slot.index_ = i;
            slot.lock_ = std::move(lock);
            return slot;
        }
        // A lock file that cannot be made at all says nothing about other copies.
        std::error_code ec;
        if (!std::filesystem::exists(file, ec)) return slot;
    }
    slot.index_ = SLOTS;
    return slot;
}

} // namespace shell

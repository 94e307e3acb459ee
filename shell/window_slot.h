#pragma once
// Which copy of the client this is among those running on one storage directory: the
// first free one of a few advisory locks there, held while the slot lives. Slot 0 is the
// first copy; a later copy opens its window aside so the two are not one on the other.
#include "runtime/io/file_lock.h"

#include <filesystem>
#include <memory>

namespace shell {

class WindowSlot {
public:
    static constexpr int SLOTS = 8;
    WindowSlot() = default;
    // Slot 0, without a lock, when the directory takes no lock file.
    static WindowSlot take(const std::filesystem::path& dir);
    int index() const { return index_; }

private:
    int index_ = 0;
    std::unique_ptr<rt::FileLock> lock_;
};

} // namespace shell

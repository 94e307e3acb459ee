#include "devicecache/download_lock.h"

#include "devicecache/cache_state.h"
#include "devicecache/safe_write.h"

#include "runtime/io/files.h"
#include "runtime/loop/event_loop.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace devicecache {

namespace {

rt::FileRef lockFile() {
    return rt::FileRef::storage(std::string(DIR) + "/" + LOCK);
}

// Holds an advisory lock on the cache directory while the lock file is looked at and
// written, so two processes starting together cannot both take it.
class DirectoryGuard {
public:
    DirectoryGuard() {
        rt::FileRef dir = rt::FileRef::storage(DIR);
        dir.createDirectory();
        fd_ = ::open(dir.nativePath().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd_ >= 0) ::flock(fd_, LOCK_EX);
    }
    ~DirectoryGuard() {
        if (fd_ >= 0) ::close(fd_); // closing releases the advisory lock
    }
    DirectoryGuard(const DirectoryGuard&) = delete;
    DirectoryGuard& operator=(const DirectoryGuard&) = delete;

private:
    int fd_ = -1;
};

void writeNow(const rt::FileRef& file) {
    file.write(std::to_string(std::int64_t(rt::EventLoop::instance().epochMs())));
    stampWithLoopClock(file);
}

} // namespace

bool takeDownloadLock() {
    try {
        DirectoryGuard guard;
        rt::FileRef file = lockFile();
        if (file.exists()) {
            double age = rt::EventLoop::instance().epochMs() - file.modificationTime();
            // A stamp far in the future (a clock set back) does not block for ever.
            if (age < LOCK_STALE_MS && age > -LOCK_STALE_MS) return false;
        }
        writeNow(file);
    } catch (...) {
        // Fails open (a cache that cannot lock still fills), but never silently.
        say("download lock not taken, going on without it: " + errorMessage(std::current_exception()));
    }
    return true;
}

void refreshDownloadLock() {
    try {
        DirectoryGuard guard;
        writeNow(lockFile());
    } catch (...) {
        say("download lock not refreshed: " + errorMessage(std::current_exception()));
    }
}

void releaseDownloadLock() {
    try {
        DirectoryGuard guard;
        lockFile().deleteFile();
    } catch (...) {
        say("download lock not released: " + errorMessage(std::current_exception()));
    }
}

} // namespace devicecache

#include "devicecache/download_lock.h"

#include "devicecache/cache_state.h"
#include "devicecache/safe_write.h"

#include "runtime/io/files.h"
#include "runtime/loop/event_loop.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace devicecache {

namespace {

rt::FileRef lockFile() {
    return rt::FileRef::storage(std::string(DIR) + "/" + LOCK);
}

// The open lock file of this process while it owns the lock; its flock says "alive".
int ownedFd = -1;
// Taken over from a live owner that stopped refreshing: no flock, the file is ours.
bool ownedWithoutFlock = false;

// Holds an advisory lock on the cache directory while the lock file is looked at,
// written or removed, so two processes starting together cannot both take it and a
// release cannot remove a file another process has just opened.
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

bool fresh(const rt::FileRef& file) {
    double age = rt::EventLoop::instance().epochMs() - file.modificationTime();
    // A stamp far in the future (a clock set back) does not block for ever.
    return age < LOCK_STALE_MS && age > -LOCK_STALE_MS;
}

void closeOwned() {
    if (ownedFd >= 0) ::close(ownedFd);
    ownedFd = -1;
    ownedWithoutFlock = false;
}

} // namespace

bool takeDownloadLock() {
    try {
        DirectoryGuard guard;
        rt::FileRef file = lockFile();
        if (ownedFd >= 0 || ownedWithoutFlock) {
            writeNow(file);
            return true;
        }
        int fd = ::open(file.nativePath().c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0) {
            say("download lock: cannot open lock.txt: " + std::string(std::strerror(errno)));
            return true;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            // Nobody alive holds it: a lock file left by a process that is gone is stale.
            ownedFd = fd;
            writeNow(file);
            return true;
        }
        int err = errno;
        ::close(fd);
        if (err != EWOULDBLOCK) {
            say("download lock: flock failed: " + std::string(std::strerror(err)));
            if (file.exists() && fresh(file)) return false;
        } else if (fresh(file)) {
            return false;
        }
        // A live owner that has not refreshed for LOCK_STALE_MS is taken over.
        ownedWithoutFlock = true;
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
    if (ownedFd < 0 && !ownedWithoutFlock) return;
    try {
        DirectoryGuard guard;
        lockFile().deleteFile();
    } catch (...) {
        say("download lock not released: " + errorMessage(std::current_exception()));
    }
    closeOwned();
}

void forgetDownloadLock() {
    closeOwned();
}

bool downloadLockHeldElsewhere() {
    try {
        rt::FileRef file = lockFile();
        if (!file.exists()) return false;
        int fd = ::open(file.nativePath().c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return fresh(file);
        bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
        ::close(fd);
        return held;
    } catch (...) {
        return false;
    }
}

} // namespace devicecache

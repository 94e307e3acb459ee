/*
 * Takes an exclusive flock by polling until a deadline and gives the descriptor to an object whose
 * destructor unlocks and closes it.
 */
#include "runtime/io/file_lock.h"

#include <cerrno>
#include <chrono>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace rt {

std::unique_ptr<FileLock> FileLock::acquire(const std::filesystem::path& lockFile, int timeoutMs) {
    std::error_code ec;
    std::filesystem::create_directories(lockFile.parent_path(), ec);
    int fd = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return nullptr;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // The non-blocking form is retried every 2 ms because flock takes no timeout. The first try
    // precedes the deadline check, so a timeout of 0 still makes one attempt.
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if ((errno != EWOULDBLOCK && errno != EINTR) || std::chrono::steady_clock::now() >= deadline) {
            ::close(fd);
            return nullptr;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return std::unique_ptr<FileLock>(new FileLock(fd));
}

FileLock::~FileLock() {
    ::flock(fd_, LOCK_UN);
    ::close(fd_);
}

} // namespace rt

#pragma once
// An advisory lock on a file beside the data it guards, shared by every process that
// uses the same lock path. Held while the object lives.
#include <filesystem>
#include <memory>

namespace rt {

class FileLock {
public:
    // Waits up to timeoutMs for the lock; none when it stays taken (or the lock file
    // cannot be made), and the caller goes on without it.
    static std::unique_ptr<FileLock> acquire(const std::filesystem::path& lockFile, int timeoutMs);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

private:
    explicit FileLock(int fd) : fd_(fd) {}
    int fd_;
};

} // namespace rt

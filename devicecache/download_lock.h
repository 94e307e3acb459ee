#pragma once
// The download lock between processes sharing one storage directory: "harita/lock.txt".
// Its owner holds an advisory lock (flock) on it for as long as it owns it, so the lock of
// a process that is gone (ended or killed) counts as stale at once. A live owner refreshes
// the file's modification time (on the loop's clock); one that has not done so for
// LOCK_STALE_MS is taken over all the same.
namespace devicecache {

inline constexpr double LOCK_REFRESH_MS = 30000;
inline constexpr double LOCK_STALE_MS = 90000;

// Takes the lock: false when another live process holds a fresh one. Errors count as taken.
bool takeDownloadLock();
// Writes the lock again with the current time.
void refreshDownloadLock();
// Removes the lock when this process owns it; does nothing otherwise.
void releaseDownloadLock();
// Tests: lets go of the lock without touching the file.
void forgetDownloadLock();
// Whether a live process other than this one holds the lock (for --verify-cache).
bool downloadLockHeldElsewhere();

} // namespace devicecache

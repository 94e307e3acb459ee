#pragma once
// The download lock between processes sharing one storage directory: "harita/lock.txt",
// whose modification time (on the loop's clock) says when its owner last refreshed it.
// A lock refreshed less than STALE_MS ago belongs to another process.
namespace devicecache {

inline constexpr double LOCK_REFRESH_MS = 30000;
inline constexpr double LOCK_STALE_MS = 90000;

// Takes the lock: false when another process holds a fresh one. Errors count as taken.
bool takeDownloadLock();
// Writes the lock again with the current time.
void refreshDownloadLock();
void releaseDownloadLock();

} // namespace devicecache

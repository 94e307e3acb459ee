/*
 * Puts files in place whole and clears away what killed writers left behind. A write goes to a
 * name that carries the process id and is then renamed over its target. The clean-up reads the id
 * back from that name and asks the system whether the process still runs, so both sides depend on
 * the same name pattern.
 */
#include "devicecache/safe_write.h"

#include "devicecache/cache_state.h"

#include "runtime/loop/event_loop.h"

#include <cmath>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <string>

namespace devicecache {

void writeThroughTemp(const rt::FileRef& target, std::span<const std::uint8_t> bytes) {
    // One event thread: no two writes of this process are ever in flight together.
    rt::FileRef temp = rt::FileRef::storage(target.relativePath() + TEMP_MARK + std::to_string(::getpid()));
    if (target.isDirectory()) throw rt::IOError("a folder stands where the copy goes: " + target.relativePath(), rt::errnum::FileIO);
    try {
        temp.write(bytes);
        temp.moveTo(target, true);
    } catch (...) {
        // An error in this clean-up is swallowed, so that the caller gets the one that made the
        // write fail.
        try {
            if (temp.exists()) temp.deleteFile();
        } catch (...) {
        }
        throw;
    }
}

void stampWithLoopClock(const rt::FileRef& file) {
    double t = rt::EventLoop::instance().epochMs();
    timespec times[2];
    times[0].tv_sec = times[1].tv_sec = time_t(t / 1000);
    // The remainder in milliseconds becomes nanoseconds: 5250.5 gives 5 s and 250,500,000 ns.
    times[0].tv_nsec = times[1].tv_nsec = long(std::fmod(t, 1000.0) * 1e6);
    ::utimensat(AT_FDCWD, file.nativePath().c_str(), times, 0);
}

bool isTornWrite(std::string_view name) {
    if (!isTempName(name)) return false;
    // 4 is the length of TEMP_MARK; the two must change together.
    std::string_view digits = name.substr(name.rfind(TEMP_MARK) + 4);
    // Nine digits still fit a 32-bit id; a longer number is taken as torn without converting it.
    if (digits.size() > 9) return true;
    pid_t pid = pid_t(std::stol(std::string(digits)));
    if (pid <= 0) return true;
    if (pid == ::getpid()) return false;
    // Signal 0 only asks whether the process exists. EPERM means that it does, under another user.
    return !(::kill(pid, 0) == 0 || errno == EPERM);
}

int removeTornWrites() {
    namespace fs = std::filesystem;
    int removed = 0;
    std::error_code ec;
    fs::path root = rt::FileRef::storage(DIR).nativePath();
    if (!fs::is_directory(root, ec)) return 0;
    for (auto it = fs::recursive_directory_iterator(root, fs::directory_options::skip_permission_denied, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (!it->is_regular_file(ec) || !isTornWrite(it->path().filename().string())) continue;
        std::error_code rm;
        if (fs::remove(it->path(), rm)) ++removed;
    }
    return removed;
}

bool isTempName(std::string_view name) {
    size_t at = name.rfind(TEMP_MARK);
    if (at == std::string_view::npos || at == 0) return false;
    std::string_view digits = name.substr(at + 4);
    if (digits.empty()) return false;
    for (char c : digits)
        if (c < '0' || c > '9') return false;
    return true;
}

} // namespace devicecache

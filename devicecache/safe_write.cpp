#include "devicecache/safe_write.h"

#include "runtime/loop/event_loop.h"
#include "runtime/util/random.h"

#include <cmath>
#include <fcntl.h>
#include <sys/stat.h>

namespace devicecache {

void writeThroughTemp(const rt::FileRef& target, std::span<const std::uint8_t> bytes, std::uint32_t randomBelow) {
    rt::FileRef temp = rt::FileRef::storage(target.relativePath() + TEMP_MARK +
                                            std::to_string(rt::randomInt(0, randomBelow)));
    if (target.isDirectory()) throw rt::IOError("a folder stands where the copy goes: " + target.relativePath(), rt::errnum::FileIO);
    try {
        temp.write(bytes);
        temp.moveTo(target, true);
    } catch (...) {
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
    times[0].tv_nsec = times[1].tv_nsec = long(std::fmod(t, 1000.0) * 1e6);
    ::utimensat(AT_FDCWD, file.nativePath().c_str(), times, 0);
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

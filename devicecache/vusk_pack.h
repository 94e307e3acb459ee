#pragma once
// The device cache: copies of the game's resource files on the device, served to the
// loader through its address hook. The shell starts it early on phones and in full at
// the hand-off.
#include "runtime/core/class_builder.h"

#include <functional>
#include <string>

namespace devicecache {

class VuskPack : public rt::Object {
    VORNA_OBJECT(VuskPack, rt::Object)
public:
    using LogFunction = std::function<void(const std::string&)>;

    // The early start on Android and iOS.
    static void erken(const std::string& baseAddress, LogFunction log);
    // The full start at the hand-off, before the loader module is loaded.
    static void init(const std::string& baseAddress, LogFunction log);

    static bool started() { return started_; }
    static bool startedEarly() { return erken_; }

private:
    static inline bool erken_ = false;
    static inline bool started_ = false;
};

} // namespace devicecache

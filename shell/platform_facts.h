#pragma once
// What the shell asks of the platform, from the runtime's facts.
#include <string>

namespace rt {
class Stage;
}

namespace shell {

class PlatformFacts {
public:
    static const PlatformFacts& current();

    // The first three letters of the runtime's version string.
    std::string platformCode() const;
    // "android", "ios", "mac", "linux" or "windows".
    std::string platformName() const;
    bool isMobile() const;
    bool isAndroid() const { return platformCode() == "AND"; }
    bool isDebugger() const;
    double dpi() const;
    // The device's full-screen size (the stage's when the runtime reports none).
    double fullScreenWidth(const rt::Stage& stage) const;
    double fullScreenHeight(const rt::Stage& stage) const;
    std::string os() const;
    // The application's version from its descriptor; "" when it cannot be read.
    std::string appVersion() const;
};

// "AND" android, "IOS" ios, "MAC" mac, "LNX" linux, anything else windows.
std::string platformNameOf(const std::string& code);

} // namespace shell

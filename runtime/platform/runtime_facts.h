#pragma once
// What the runtime tells code about itself and the machine. Defaults come from the real
// machine; every fact a phone would change can be overridden from the options
// (--platform, --screen, --dpi, --language) so a desktop run can simulate one.
//
// - versionString(): "<platform code> <major>,<minor>,<build>,<revision>", "LNX 50,0,0,0".
// - isDebugger(): true when the environment variable VORNA_DEBUGGER is "1" (or set by
//   setDebugger); a build type does not change it, so runs stay reproducible.
// - language(): --language, else from LANG/LC_ALL/LC_MESSAGES ("tr_TR.UTF-8" gives "tr";
//   Chinese keeps its region: "zh-CN", "zh-TW"); "en" for C/POSIX or nothing.
// - applicationVersion(): the first line of "version.txt" in the installation directory,
//   else the <versionNumber> of its "application.xml", else "1.0.0".
// - networkInterfaces(): from getifaddrs, loopback left out; active = up and running.
//   VORNA_NETWORK_INTERFACES="wlan0,rmnet0:down" replaces them (a simulated phone's network).
#include "runtime/geom/rectangle.h"
#include "runtime/platform/runtime_options.h"

#include <optional>
#include <string>
#include <vector>

namespace rt {

struct NetworkInterfaceInfo {
    std::string name;
    std::string displayName;
    bool active = false;
};

class RuntimeFacts {
public:
    static constexpr int kMajor = 50, kMinor = 0, kBuild = 0, kRevision = 0;

    static RuntimeFacts& instance();

    // Takes the overrides of the options; resets every fact the options do not give.
    void apply(const RuntimeOptions& options);

    PlatformKind platform() const { return platform_; }
    void setPlatform(PlatformKind p) { platform_ = p; }
    std::string platformCode() const { return rt::platformCode(platform_); }
    bool isMobile() const { return platform_ == PlatformKind::Android || platform_ == PlatformKind::Ios; }
    // Desktop platforms have native windows; phones show one full-screen stage.
    bool supportsNativeWindows() const { return !isMobile(); }
    std::string versionString() const;

    bool isDebugger() const { return debugger_; }
    void setDebugger(bool on) { debugger_ = on; }

    const std::string& language() const { return language_; }
    void setLanguage(std::string code) { language_ = std::move(code); }

    double screenDpi() const { return dpi_; }
    void setScreenDpi(double dpi) { dpi_ = dpi; }

    // The whole screen: --screen, else the active window backend's screen.
    ScreenSize fullScreenSize() const;
    void setFullScreenSize(std::optional<ScreenSize> s) { screen_ = s; }

    // "Linux 6.1.0-18-amd64"; a simulated platform reports its own name with the host's.
    std::string os() const;
    std::string applicationVersion() const;

    bool networkInfoSupported() const { return true; }
    std::vector<NetworkInterfaceInfo> networkInterfaces() const;
    // Tests and simulated phones: a fixed list instead of the machine's.
    void setNetworkInterfaces(std::optional<std::vector<NetworkInterfaceInfo>> list) {
        interfaces_ = std::move(list);
    }

    // Reads the machine again and drops every override.
    void reset();

private:
    friend class Platform;
    RuntimeFacts();
    PlatformKind platform_ = PlatformKind::Linux;
    bool debugger_ = false;
    std::string language_ = "en";
    double dpi_ = 96;
    std::optional<ScreenSize> screen_;
    std::optional<std::vector<NetworkInterfaceInfo>> interfaces_;
};

// "tr_TR.UTF-8" -> "tr", "zh_CN" -> "zh-CN", "C" -> "en".
std::string languageFromLocale(std::string_view locale);

} // namespace rt

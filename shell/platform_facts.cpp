/*
 * Answers questions about the device and the application from the runtime's facts, reading them
 * anew on each call. The platform name and the mobile test both rest on the code at the start of
 * the version string, while the full-screen size can fall back to the stage.
 */
#include "shell/platform_facts.h"

#include "runtime/display/stage.h"
#include "runtime/platform/runtime_facts.h"

namespace shell {

const PlatformFacts& PlatformFacts::current() {
    static PlatformFacts facts;
    return facts;
}

std::string platformNameOf(const std::string& code) {
    if (code == "AND") return "android";
    if (code == "IOS") return "ios";
    if (code == "MAC") return "mac";
    if (code == "LNX") return "linux";
    return "windows";
}

std::string PlatformFacts::platformCode() const {
    // A version string shorter than three characters comes back whole without an exception; it
    // matches no code, so platformNameOf answers "windows".
    return rt::RuntimeFacts::instance().versionString().substr(0, 3);
}

std::string PlatformFacts::platformName() const {
    return platformNameOf(platformCode());
}

bool PlatformFacts::isMobile() const {
    std::string code = platformCode();
    return code == "AND" || code == "IOS";
}

bool PlatformFacts::isDebugger() const {
    return rt::RuntimeFacts::instance().isDebugger();
}

double PlatformFacts::dpi() const {
    return rt::RuntimeFacts::instance().screenDpi();
}

double PlatformFacts::fullScreenWidth(const rt::Stage& stage) const {
    int w = rt::RuntimeFacts::instance().fullScreenSize().width;
    // The first positive width wins: the runtime's, then the stage's full-screen width; the
    // stage's current width is returned whatever it is.
    return w > 0 ? w : stage.fullScreenWidth() > 0 ? stage.fullScreenWidth() : stage.stageWidth();
}

double PlatformFacts::fullScreenHeight(const rt::Stage& stage) const {
    int h = rt::RuntimeFacts::instance().fullScreenSize().height;
    return h > 0 ? h : stage.fullScreenHeight() > 0 ? stage.fullScreenHeight() : stage.stageHeight();
}

std::string PlatformFacts::os() const {
    return rt::RuntimeFacts::instance().os();
}

std::string PlatformFacts::appVersion() const {
    try {
        return rt::RuntimeFacts::instance().applicationVersion();
    } catch (...) {
        return "";
    }
}

} // namespace shell

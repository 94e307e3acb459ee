/*
 * Fills the service slots with headless implementations, at construction and again once start-up
 * has set the storage and install directories, which replaces whatever a backend had put there,
 * keep-awake handler included.
 */
#include "runtime/platform/platform.h"

#include "runtime/io/files.h"

namespace rt {

Platform::Platform() {
    installHeadless();
}

void Platform::installHeadless(const RuntimeOptions& options) {
    headless_ = true;
    // The facts come before the window, since isMobile() below decides whether it is full screen.
    facts_.apply(options);
    ScreenSize screen = options.screen.value_or(ScreenSize{1920, 1080});
    // Phones run full screen: the stage is the screen's pixels.
    window_ = std::make_shared<HeadlessWindow>(screen.width, screen.height, facts_.isMobile());
    webViewFactory_ = [] { return std::make_shared<HeadlessWebView>(); };
    sound_ = std::make_shared<RecordingSoundPlayer>();
    browser_ = std::make_shared<RecordingBrowser>();
    keepAwake_ = false;
    keepAwakeHandler_ = nullptr;
}

void Platform::keepAwake(bool on) {
    keepAwake_ = on;
    if (keepAwakeHandler_) keepAwakeHandler_(on);
}

void applyRuntimeOptions(const RuntimeOptions& options) {
    AppDirectories::instance().setStorage(options.storageDir);
    AppDirectories::instance().setInstall(options.installDir);
    Platform::instance().installHeadless(options);
}

} // namespace rt

#include "runtime/platform/platform.h"

namespace rt {

Platform& Platform::instance() {
    static Platform p;
    return p;
}

Platform::Platform() {
    installHeadless();
}

void Platform::installHeadless(const RuntimeOptions& options) {
    headless_ = true;
    RuntimeFacts::instance().apply(options);
    ScreenSize screen = options.screen.value_or(ScreenSize{1920, 1080});
    window_ = std::make_shared<HeadlessWindow>(screen.width, screen.height);
    webViewFactory_ = [] { return std::make_shared<HeadlessWebView>(); };
    sound_ = std::make_shared<RecordingSoundPlayer>();
    browser_ = std::make_shared<RecordingBrowser>();
}

} // namespace rt

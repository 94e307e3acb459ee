#pragma once
// The active platform services. Headless implementations are installed by default; a
// desktop backend replaces them at start-up (window, web views, sound, browser).
//
//   Platform::instance().setWindow(std::make_shared<GtkWindow>(...));
//   Platform::instance().setWebViewFactory([] { return std::make_shared<WebKitView>(); });
#include "runtime/platform/browser.h"
#include "runtime/platform/native_window.h"
#include "runtime/platform/runtime_facts.h"
#include "runtime/platform/sound_player.h"
#include "runtime/platform/web_view.h"

#include <functional>
#include <memory>

namespace rt {

class Platform {
public:
    static Platform& instance();

    // Back to the headless services, with the screen of the options (--screen) when given,
    // and the facts taken from the options.
    void installHeadless(const RuntimeOptions& options = {});
    bool headless() const { return headless_; }

    NativeWindowPtr window() const { return window_; }
    void setWindow(NativeWindowPtr w) { window_ = std::move(w); }
    WebViewPtr createWebView() const { return webViewFactory_(); }
    void setWebViewFactory(WebViewFactory f) { webViewFactory_ = std::move(f); }
    std::shared_ptr<SoundPlayer> sound() const { return sound_; }
    void setSound(std::shared_ptr<SoundPlayer> s) { sound_ = std::move(s); }
    std::shared_ptr<BrowserOpener> browser() const { return browser_; }
    void setBrowser(std::shared_ptr<BrowserOpener> b) { browser_ = std::move(b); }
    RuntimeFacts& facts() { return facts_; }
    // Asks the system to keep the device awake (or lets it sleep again). The request is
    // remembered; a backend that can keep a phone awake installs the handler.
    void keepAwake(bool on);
    bool keepAwakeRequested() const { return keepAwake_; }
    void setKeepAwakeHandler(std::function<void(bool)> handler) { keepAwakeHandler_ = std::move(handler); }
    // Marks the services as a desktop backend's (set by that backend).
    void setHeadless(bool on) { headless_ = on; }

    // The headless ones, for tests (null when a desktop backend replaced them).
    std::shared_ptr<HeadlessWindow> headlessWindow() const {
        return std::dynamic_pointer_cast<HeadlessWindow>(window_);
    }
    std::shared_ptr<RecordingSoundPlayer> recordingSound() const {
        return std::dynamic_pointer_cast<RecordingSoundPlayer>(sound_);
    }
    std::shared_ptr<RecordingBrowser> recordingBrowser() const {
        return std::dynamic_pointer_cast<RecordingBrowser>(browser_);
    }

private:
    friend class Runtime;
    Platform();
    RuntimeFacts facts_;
    bool headless_ = true;
    NativeWindowPtr window_;
    WebViewFactory webViewFactory_;
    std::shared_ptr<SoundPlayer> sound_;
    std::shared_ptr<BrowserOpener> browser_;
    bool keepAwake_ = false;
    std::function<void(bool)> keepAwakeHandler_;
};

// Start-up: the two directories from --storage-dir and --install-dir (defaults otherwise),
// the facts from the options and the headless services. A desktop backend then replaces
// the services it provides.
void applyRuntimeOptions(const RuntimeOptions& options);

} // namespace rt

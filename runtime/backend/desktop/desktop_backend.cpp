#include "runtime/backend/desktop/desktop_backend.h"

#include "runtime/backend/desktop/gst_sound_player.h"
#include "runtime/backend/desktop/webkit_view.h"
#include "runtime/loop/event_loop.h"
#include "runtime/platform/platform.h"
#include "runtime/platform/runtime.h"

#include <cstdlib>

namespace rt {

namespace {

// Owned by the runtime and torn down with its backends, while the loop the GLib
// source is registered with still lives.
struct Backend : RuntimeService {
    std::unique_ptr<GlibSource> glib;
    std::shared_ptr<GtkStageWindow> window;
    std::shared_ptr<Stage> ownStage;
    uint64_t frameId = 0;

    ~Backend() override {
        if (window) Platform::instance().installHeadless();
        window.reset();
        if (frameId) EventLoop::instance().removeFrameCallback(frameId);
        if (ownStage && Stage::primary() == ownStage.get()) Stage::setPrimary(nullptr);
        ownStage.reset();
        // Let GTK finish tearing the widgets down before the loop stops driving it.
        for (int i = 0; i < 100 && g_main_context_pending(nullptr); ++i)
            g_main_context_iteration(nullptr, FALSE);
        glib.reset();
    }
};

Backend* installed() {
    return Runtime::current().findService<Backend>();
}

bool gtkReady() {
    static int state = -1; // gtk_init_check can be tried only once per process
    if (state < 0) state = gtk_init_check(nullptr, nullptr) ? 1 : 0;
    return state == 1;
}

} // namespace

bool desktopDisplayAvailable() {
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    if ((!x || !*x) && (!w || !*w)) return false;
    return gtkReady();
}

bool installDesktopBackend(const RuntimeOptions& options) {
    if (installed()) return true;
    if (options.headless) return false;
    // WebKit reads this when its first view is made; set before anything can make one.
    prepareWebProcessEnvironment();
    if (!desktopDisplayAvailable()) return false;

    // Services installed before (directories, facts) stay; only the four are replaced.
    Platform& platform = Platform::instance();
    RuntimeFacts::instance().apply(options);

    Backend& b = Runtime::current().service<Backend>();
    std::shared_ptr<Stage> stage;
    if (Stage* s = Stage::primary()) {
        stage = std::static_pointer_cast<Stage>(s->shared_from_this());
    } else {
        b.ownStage = std::make_shared<Stage>(GtkStageWindow::kDesignWidth, GtkStageWindow::kDesignHeight);
        Stage::setPrimary(b.ownStage.get());
        stage = b.ownStage;
        b.frameId = EventLoop::instance().addFrameCallback([] { Stage::broadcastFrame(); });
    }

    b.glib = std::make_unique<GlibSource>();
    b.glib->install();
    // A simulated phone with its screen opens as a device simulator of that screen.
    const bool phone = options.platform == PlatformKind::Android || options.platform == PlatformKind::Ios;
    if (phone && options.screen && options.screen->width > 0 && options.screen->height > 0) {
        b.window = GtkStageWindow::simulator(stage, options.screen->width, options.screen->height);
        stage->setFullScreenSize(options.screen->width, options.screen->height);
    } else {
        b.window = std::make_shared<GtkStageWindow>(stage);
        Rectangle screen = b.window->screenBounds();
        if (!screen.isEmpty()) stage->setFullScreenSize(int(screen.width), int(screen.height));
    }

    std::weak_ptr<GtkStageWindow> weak = b.window;
    platform.setWindow(b.window);
    platform.setWebViewFactory([weak] { return std::make_shared<WebKitView>(weak); });
    platform.setSound(std::make_shared<GstSoundPlayer>());
    platform.setBrowser(std::make_shared<XdgBrowser>());
    platform.setHeadless(false);
    return true;
}

void uninstallDesktopBackend() {
    Runtime::current().dropService<Backend>();
}

std::shared_ptr<GtkStageWindow> desktopWindow() {
    Backend* b = installed();
    return b ? b->window : nullptr;
}

} // namespace rt

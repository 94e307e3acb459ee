/*
 * Moves the runtime from its headless services to a GTK window, web views, sound and browser, and
 * back again. One process-wide record keeps what an installation created. Installing checks for a
 * display first, then takes or makes the stage, hooks GLib into the event loop, and only then
 * builds the window and hands the services to Platform. Uninstalling goes back in an order that
 * keeps GLib running until GTK's pending work is done or a fixed number of rounds has passed.
 */
#include "runtime/backend/desktop/desktop_backend.h"

#include "runtime/backend/desktop/gst_sound_player.h"
#include "runtime/backend/desktop/webkit_view.h"
#include "runtime/loop/event_loop.h"
#include "runtime/platform/platform.h"

#include <cstdlib>

namespace rt {

namespace {

// ownStage and frameId are filled only when no primary stage existed, so they tell uninstall what
// there is to undo.
struct Backend {
    std::unique_ptr<GlibSource> glib;
    std::shared_ptr<GtkStageWindow> window;
    std::shared_ptr<Stage> ownStage;
    uint64_t frameId = 0;
};

Backend& backend() {
    static Backend b;
    return b;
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
    Backend& b = backend();
    // The window marks an installation, so a second call returns true and its options are ignored.
    if (b.window) return true;
    if (options.headless) return false;
    // WebKit reads this when its first view is made; set before anything can make one.
    prepareWebProcessEnvironment();
    if (!desktopDisplayAvailable()) return false;

    // Services installed before (directories, facts) stay; only the four are replaced.
    Platform& platform = Platform::instance();
    RuntimeFacts::instance().apply(options);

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
    b.window = std::make_shared<GtkStageWindow>(stage);
    Rectangle screen = b.window->screenBounds();
    if (!screen.isEmpty()) stage->setFullScreenSize(int(screen.width), int(screen.height));

    // A weak reference, so the factory handed to Platform does not itself keep the window alive
    // after uninstall.
    std::weak_ptr<GtkStageWindow> weak = b.window;
    platform.setWindow(b.window);
    platform.setWebViewFactory([weak] { return std::make_shared<WebKitView>(weak); });
    platform.setSound(std::make_shared<GstSoundPlayer>());
    platform.setBrowser(std::make_shared<XdgBrowser>());
    platform.setHeadless(false);
    return true;
}

void uninstallDesktopBackend() {
    Backend& b = backend();
    if (!b.window) return;
    // Platform was given a share of the window, so its services are swapped before the reference
    // here is dropped.
    Platform::instance().installHeadless();
    b.window.reset();
    if (b.frameId) EventLoop::instance().removeFrameCallback(b.frameId);
    b.frameId = 0;
    if (b.ownStage && Stage::primary() == b.ownStage.get()) Stage::setPrimary(nullptr);
    b.ownStage.reset();
    // Let GTK finish tearing the widgets down before the loop stops driving it.
    for (int i = 0; i < 100 && g_main_context_pending(nullptr); ++i)
        g_main_context_iteration(nullptr, FALSE);
    b.glib.reset();
}

std::shared_ptr<GtkStageWindow> desktopWindow() {
    return backend().window;
}

} // namespace rt

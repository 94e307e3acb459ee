#pragma once
// The desktop backend: a GTK window for the primary stage, WebKitGTK web views over it,
// GStreamer sound and the system browser, with GLib's main context driven by the
// event loop.
//
//   if (!rt::installDesktopBackend(options)) { /* stay headless */ }
//   rt::EventLoop::instance().run();
#include "runtime/backend/desktop/glib_source.h"
#include "runtime/backend/desktop/gtk_stage_window.h"
#include "runtime/platform/runtime_options.h"

#include <memory>

namespace rt {

// False, changing nothing, when the options ask for headless or no display can be
// opened. Otherwise installs window, web view factory, sound and browser into Platform,
// and the GLib source into the event loop. Uses Stage::primary() (it must be owned by a
// shared_ptr); without one it makes a 1000 x 600 stage and sends its frames itself.
bool installDesktopBackend(const RuntimeOptions& options);
// Closes the window and goes back to the headless services (tests, shutdown).
void uninstallDesktopBackend();
// The window of the installed backend (null when none).
std::shared_ptr<GtkStageWindow> desktopWindow();
// True when a display is named in the environment and GTK can open it.
bool desktopDisplayAvailable();

} // namespace rt

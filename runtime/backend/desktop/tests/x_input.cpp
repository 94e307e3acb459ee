/*
 * Sends synthetic pointer and key events to the X server behind GDK's default display, which must
 * already be open and be an X11 one.
 */
#include "runtime/backend/desktop/tests/x_input.h"

#include <X11/extensions/XTest.h>
#include <gdk/gdkx.h>

namespace rt::test {

namespace {
Display* xDisplay() {
    return GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
}
} // namespace

void xClick(GdkWindow* w, int x, int y) {
    int ox = 0, oy = 0;
    // XTest takes root window coordinates: an origin of (100, 50) and a point (5, 6) give (105,
    // 56).
    gdk_window_get_origin(w, &ox, &oy);
    XTestFakeMotionEvent(xDisplay(), -1, ox + x, oy + y, 0);
    XTestFakeButtonEvent(xDisplay(), 1, True, 0);
    XTestFakeButtonEvent(xDisplay(), 1, False, 0);
    XFlush(xDisplay());
}

void xKey(unsigned keysym) {
    KeyCode code = XKeysymToKeycode(xDisplay(), keysym);
    XTestFakeKeyEvent(xDisplay(), code, True, 0);
    XTestFakeKeyEvent(xDisplay(), code, False, 0);
    XFlush(xDisplay());
}

} // namespace rt::test

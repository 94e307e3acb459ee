#include "tools/gallery/tests/x_pointer.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace gallery::test {

namespace {
// Open for the life of the test process.
Display* display() {
    static Display* d = XOpenDisplay(nullptr);
    return d;
}
} // namespace

bool xPointerReady() {
    return display() != nullptr;
}

void xMoveTo(int screenX, int screenY) {
    XTestFakeMotionEvent(display(), -1, screenX, screenY, 0);
    XFlush(display());
}

void xButton(bool down) {
    XTestFakeButtonEvent(display(), 1, down ? True : False, 0);
    XFlush(display());
}

} // namespace gallery::test

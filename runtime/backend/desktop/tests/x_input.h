#pragma once
// Input through the X server's test extension, arriving the way a user's does (kept apart:
// the X headers' macros clash with C++ names).
#include <gdk/gdk.h>

namespace rt::test {

// A primary-button click at a point of a window.
void xClick(GdkWindow* w, int x, int y);
// Press and release of the key that types a key symbol.
void xKey(unsigned keysym);

} // namespace rt::test

#pragma once
// Primary-button pointer input through the X server's test extension, in screen pixels
// (kept apart: the X headers' macros clash with C++ names).
namespace gallery::test {

bool xPointerReady();
void xMoveTo(int screenX, int screenY);
void xButton(bool down);

} // namespace gallery::test

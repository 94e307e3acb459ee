/*
 * Simulates a window on a screen by keeping rectangles and flags, with no display involved. Size
 * changes pass through setBounds(), or setScreen() for a full-screen window, and both send resize
 * after the new bounds are stored, so handlers read the new stage size.
 */
#include "runtime/platform/native_window.h"

#include <algorithm>

namespace rt {

HeadlessWindow::HeadlessWindow(int screenWidth, int screenHeight, bool fullScreen) : fullScreen_(fullScreen) {
    screen_ = Rectangle(0, 0, screenWidth, screenHeight);
    // The frame is added around the stage: 1000 + 2 * 4 = 1008 wide and 600 + 28 + 4 = 632 high,
    // from which stageArea() gets back 1000 x 600.
    bounds_ = fullScreen ? screen_ : Rectangle(40, 40, 1000 + 2 * kBorder, 600 + kTitleBar + kBorder);
}

void HeadlessWindow::setScreen(int width, int height) {
    screen_ = Rectangle(0, 0, width, height);
    // A full-screen window follows its screen (a phone turned on its side).
    if (fullScreen_ && (bounds_.width != width || bounds_.height != height)) {
        bounds_ = screen_;
        dispatchEvent(std::make_shared<Event>(Event::RESIZE));
    }
}

Rectangle HeadlessWindow::visibleScreenBounds() const {
    // The task bar comes off the bottom; a screen lower than 40 gives height 0, not a negative
    // one.
    return Rectangle(screen_.x, screen_.y, screen_.width, std::max(0.0, screen_.height - kTaskBar));
}

void HeadlessWindow::setBounds(const Rectangle& r) {
    // A window is never smaller than its frame.
    Rectangle n(r.x, r.y, std::max(r.width, 2 * kBorder), std::max(r.height, kTitleBar + kBorder));
    // Setting the same bounds again sends nothing and leaves the maximized state as it was.
    if (n.x == bounds_.x && n.y == bounds_.y && n.width == bounds_.width && n.height == bounds_.height)
        return;
    // Compared before bounds_ is overwritten; a mere move sends no resize.
    bool resized = n.width != bounds_.width || n.height != bounds_.height;
    bounds_ = n;
    maximized_ = false;
    if (resized) dispatchEvent(std::make_shared<Event>(Event::RESIZE));
}

Rectangle HeadlessWindow::stageArea() const {
    if (fullScreen_) return Rectangle(0, 0, bounds_.width, bounds_.height);
    return Rectangle(kBorder, kTitleBar, bounds_.width - 2 * kBorder, bounds_.height - kTitleBar - kBorder);
}

bool HeadlessWindow::activate() {
    if (refuseActivation) return false;
    visible_ = true;
    // The event marks the change to active, so activating an active window again only makes it
    // visible.
    if (!active_) {
        active_ = true;
        dispatchEvent(std::make_shared<Event>(Event::ACTIVATE));
    }
    return true;
}

bool HeadlessWindow::maximize() {
    if (refuseMaximize) return false;
    setBounds(visibleScreenBounds());
    // Set after setBounds(), which clears the flag when the bounds change. A resize handler called
    // in between still sees maximized() false.
    maximized_ = true;
    return true;
}

VORNA_DEFINE_CLASS(NativeWindow, "vorna.platform.NativeWindow") {
    // Position and sizes have getters only; visible can also be set.
    cls.accessor("x", &NativeWindow::x)
        .accessor("y", &NativeWindow::y)
        .accessor("width", &NativeWindow::width)
        .accessor("height", &NativeWindow::height)
        .accessor("stageWidth", &NativeWindow::stageWidth)
        .accessor("stageHeight", &NativeWindow::stageHeight)
        .accessor("visible", &NativeWindow::visible, &NativeWindow::setVisible)
        .method("activate", &NativeWindow::activate)
        .method("maximize", &NativeWindow::maximize);
}

VORNA_DEFINE_CLASS(HeadlessWindow, "vorna.platform.HeadlessWindow") {}

} // namespace rt

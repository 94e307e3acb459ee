#pragma once
// The application's native window and the screen it is on. Bounds are the outer
// window (frame included) in screen pixels; the stage is the area inside the frame.
// Sends "resize" when its bounds change and "activate" when it comes to the front.
#include "runtime/events/event_dispatcher.h"
#include "runtime/geom/rectangle.h"

namespace rt {

class NativeWindow : public EventDispatcher {
    VORNA_OBJECT(NativeWindow, EventDispatcher)
public:
    virtual Rectangle bounds() const = 0;
    virtual void setBounds(const Rectangle& r) = 0;
    // The area of the window that shows the stage, in window pixels from its top left.
    virtual Rectangle stageArea() const = 0;
    // Brings the window to the front with focus; false when the system refused.
    virtual bool activate() = 0;
    virtual bool visible() const = 0;
    virtual void setVisible(bool v) = 0;
    // False when the system refused.
    virtual bool maximize() = 0;
    virtual bool maximized() const = 0;
    // The main screen, and the part of it not taken by task bars.
    virtual Rectangle screenBounds() const = 0;
    virtual Rectangle visibleScreenBounds() const = 0;

    // Reflected as numbers, the way code reads a window by name.
    double x() const { return bounds().x; }
    double y() const { return bounds().y; }
    double width() const { return bounds().width; }
    double height() const { return bounds().height; }
    double stageWidth() const { return stageArea().width; }
    double stageHeight() const { return stageArea().height; }
};
using NativeWindowPtr = std::shared_ptr<NativeWindow>;

// A window on a simulated screen. Its frame is fixed: a title bar and thin borders, so
// that window width minus stage width is the frame width as on a desktop; a task bar
// at the bottom of the screen makes the visible bounds smaller than the screen.
class HeadlessWindow : public NativeWindow {
    VORNA_OBJECT(HeadlessWindow, NativeWindow)
public:
    static constexpr double kBorder = 4;
    static constexpr double kTitleBar = 28;
    static constexpr double kTaskBar = 40;

    // A window whose stage is 1000 x 600, at (40, 40) of a screen of the given size. A
    // full-screen window (phones) has no frame and covers the screen: its stage is the screen.
    explicit HeadlessWindow(int screenWidth = 1920, int screenHeight = 1080, bool fullScreen = false);

    Rectangle bounds() const override { return bounds_; }
    void setBounds(const Rectangle& r) override;
    Rectangle stageArea() const override;
    bool activate() override;
    bool visible() const override { return visible_; }
    void setVisible(bool v) override { visible_ = v; }
    bool maximize() override;
    bool maximized() const override { return maximized_; }
    Rectangle screenBounds() const override { return screen_; }
    Rectangle visibleScreenBounds() const override;

    bool active() const { return active_; }
    bool fullScreen() const { return fullScreen_; }
    void setScreen(int width, int height);
    // Test settings: make the system refuse activation or maximising.
    bool refuseActivation = false;
    bool refuseMaximize = false;

private:
    Rectangle screen_;
    Rectangle bounds_;
    bool fullScreen_ = false;
    bool visible_ = false;
    bool active_ = false;
    bool maximized_ = false;
};

} // namespace rt

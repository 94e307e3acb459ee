#pragma once
// The root of the on-stage tree: its size and scale mode, focus, pointer and
// keyboard routing, resize/activation and the soft keyboard. A backend feeds it
// window sizes and input in window pixels.
#include "runtime/display/container.h"
#include "runtime/display/input_events.h"

namespace rt {

class Sprite;

struct PointerModifiers {
    bool ctrl = false, alt = false, shift = false;
};

class Stage : public DisplayObjectContainer {
    VORNA_OBJECT(Stage, DisplayObjectContainer)
public:
    // contentWidth x contentHeight is the authored size that "showAll" fits into the window.
    Stage(int contentWidth = 1000, int contentHeight = 600);
    ~Stage() override;

    // The application's stage: the first one made, unless another was set.
    static Stage* primary();
    static void setPrimary(Stage* s);

    // "noScale" or "showAll" ("exactFit" and "noBorder" are read as "showAll").
    const std::string& scaleMode() const { return scaleMode_; }
    std::string scaleModeValue() const { return scaleMode_; }
    void setScaleMode(std::string m);
    // "", "T", "B", "L", "R", "TL", "TR", "BL", "BR" (any order of letters).
    const std::string& align() const { return align_; }
    std::string alignValue() const { return align_; }
    void setAlign(std::string a);
    // Under "noScale" the window size; otherwise the authored size.
    int stageWidth() const;
    int stageHeight() const;
    void setStageWidth(int) {}
    void setStageHeight(int) {}
    int contentWidth() const { return contentWidth_; }
    int contentHeight() const { return contentHeight_; }
    double frameRate() const;
    void setFrameRate(double fps);
    const std::string& quality() const { return quality_; }
    std::string qualityValue() const { return quality_; }
    void setQuality(std::string q);
    uint32_t color() const { return color_; }
    void setColor(uint32_t c);

    std::shared_ptr<InteractiveObject> focus() const { return focus_.lock(); }
    void setFocus(std::shared_ptr<InteractiveObject> obj);
    bool stageFocusRect() const { return stageFocusRect_; }
    void setStageFocusRect(bool v) { stageFocusRect_ = v; }

    int fullScreenWidth() const { return fullScreenWidth_; }
    int fullScreenHeight() const { return fullScreenHeight_; }
    void setFullScreenSize(int w, int h);
    // Area the soft keyboard covers, in stage coordinates (empty when hidden).
    RectF softKeyboardRect() const { return softKeyboardRect_; }
    bool active() const { return active_; }

    // --- backend side ---
    int windowWidth() const { return windowWidth_; }
    int windowHeight() const { return windowHeight_; }
    // Sets the window size and dispatches "resize" when the stage size changed.
    void resizeWindow(int w, int h);
    // Stage space to window pixels, from the scale mode and alignment.
    Affine windowMatrix() const;
    void setActive(bool on);
    void showSoftKeyboard(const RectF& rect);
    void hideSoftKeyboard();

    // Input in window pixels.
    void pointerMove(double wx, double wy, PointerModifiers mods = {});
    void pointerDown(double wx, double wy, PointerModifiers mods = {});
    void pointerUp(double wx, double wy, PointerModifiers mods = {});
    void pointerWheel(double wx, double wy, int delta, PointerModifiers mods = {});
    void keyDown(unsigned keyCode, unsigned charCode, PointerModifiers mods = {});
    void keyUp(unsigned keyCode, unsigned charCode, PointerModifiers mods = {});
    // Text typed (after key events), for the focused object.
    void textInput(const std::string& utf8) override;

    // Moves the focus to the next (or previous) object in tab order: tab-enabled
    // objects on stage, those with a tabIndex first by index, then in tree order.
    void moveFocusByTab(bool backwards);

    // The pointer in stage coordinates, and whether a button is held.
    PointF pointer() const { return pointer_; }
    bool buttonDown() const { return buttonDown_; }
    // The object a pointer event at a stage point goes to (the stage when nothing else).
    std::shared_ptr<InteractiveObject> hitTarget(PointF stagePoint) const;
    // What the pointer looks like now.
    std::string cursor() const override;

    // One frame: timelines move, "enterFrame" to every listener, then "exitFrame",
    // then "render" when some stage was invalidated since the last frame.
    static void broadcastFrame();
    // Asks for a "render" broadcast at the end of the next frame.
    void invalidate() { renderRequested() = true; }
    // Dispatches a non-bubbling event to every display object listening for it.
    static void broadcast(const std::string& type);

    // Dragging state (Sprite::startDrag).
    void beginDrag(const std::shared_ptr<Sprite>& s, bool lockCenter, std::optional<RectF> bounds);
    void endDrag(const Sprite* s);
    const Sprite* dragged() const { return drag_.sprite.lock().get(); }

private:
    static bool& renderRequested();
    void dispatchPointer(const std::string& type, const std::shared_ptr<InteractiveObject>& target,
                         PointerModifiers mods, int delta = 0,
                         const std::shared_ptr<InteractiveObject>& related = nullptr, bool bubbles = true);
    void updateOver(PointerModifiers mods);
    void updateDrag();
    void sendKey(const char* type, unsigned keyCode, unsigned charCode, PointerModifiers mods);
    void setPointer(double wx, double wy);
    Value focusValue() const;
    void setFocusValue(Value v);
    Value softKeyboardRectValue() const;

    int contentWidth_, contentHeight_;
    int windowWidth_, windowHeight_;
    std::string scaleMode_ = "showAll";
    std::string align_;
    std::string quality_ = "high";
    uint32_t color_ = 0xFFFFFF;
    std::weak_ptr<InteractiveObject> focus_;
    bool stageFocusRect_ = true;
    int fullScreenWidth_ = 0, fullScreenHeight_ = 0;
    RectF softKeyboardRect_;
    bool active_ = true;

    PointF pointer_;
    bool buttonDown_ = false;
    std::weak_ptr<InteractiveObject> over_;
    std::vector<std::weak_ptr<InteractiveObject>> overChain_;
    std::weak_ptr<InteractiveObject> pressed_;
    struct Drag {
        std::weak_ptr<Sprite> sprite;
        PointF offset;
        std::optional<RectF> bounds;
    } drag_;
};

} // namespace rt

/*
 * Declares a control whose look follows a frame number and which takes part in the change cycle of
 * Component. Subclasses can replace setFrame and the protected hooks that a draw runs in turn: the
 * property update, the children, then the top children. Pointer handling, repeat timers and click
 * state stay private. The picture, lock image and outline are held by shared pointers, so the
 * button is one of their owners.
 */
#pragma once
// A button: one of four frames by pointer state (1 normal, 2 over, 3 pressed, 4 disabled),
// its own filters per frame, repeat while held, a hit area of the picture's opaque pixels
// only, locking, and a click step that runs before every other click listener.
#include "runtime/display/filters.h"
#include "runtime/loop/timer.h"
#include "ui/core/Component.h"

#include <string>
#include <vector>

namespace ui {

class BaseButton : public Component {
    VORNA_OBJECT(BaseButton, Component)
public:
    // Component::changed compares keys by their text, so recording a change and testing for it
    // must use the same spelling, odd ones included.
    static constexpr const char* P_backStyle = "backStyle";
    static constexpr const char* P_backgoundRotation = "backgoundRotation";
    static constexpr const char* P_pressEnable = "pressEnable";
    static constexpr const char* P_transparentEnable = "transparentEnable";
    static constexpr const char* P_autoSizeAble = "autoSizeAble";
    static constexpr const char* P_lockStyle = "lockStyle";

    BaseButton();

    std::string backStyle() const { return backStyle_; }
    void setBackStyle(std::string style);
    const rt::DisplayObjectPtr& backgound() const { return back_; }
    void setBackgound(rt::DisplayObjectPtr display);
    int backgoundRotation() const { return rotation_; }
    void setBackgoundRotation(int degrees);
    std::string filterString() const { return filterString_; }
    void setFilterString(std::string text);
    const std::vector<std::vector<rt::FilterPtr>>& frameFilter() const { return frameFilter_; }
    // Only stores the lists: no key is recorded, so this call by itself draws nothing.
    void setFrameFilter(std::vector<std::vector<rt::FilterPtr>> f) { frameFilter_ = std::move(f); }
    bool pressEnable() const { return pressEnable_; }
    void setPressEnable(bool on);
    bool transparentEnable() const { return transparentEnable_; }
    void setTransparentEnable(bool on);
    bool autoSizeAble() const { return autoSizeAble_; }
    void setAutoSizeAble(bool on);
    bool enable() const { return enable_; }
    void setEnable(bool on);
    bool enableMouseAble = false;
    bool supportTipsWhenGray = false;
    bool displacement = true;
    std::string lockStyle() const { return lockStyle_; }
    void setLockStyle(std::string style);
    bool lock() const { return lock_; }
    void setLock(bool on);
    bool delayClick = false;
    int delayClickTime = 200;
    bool autoHideTip = true;

    int currentFrame() const { return frame_; }
    virtual void setFrame(int frame);
    void setClickHandle(rt::Value fn) { clickHandle_ = std::move(fn); }
    // The argument is ignored. There is one click slot, so whatever is passed, the current handler
    // goes.
    void removeClickHandle(rt::Value) { clickHandle_ = rt::Value(); }
    // A borrowed pointer: outline_ keeps the ownership, and the result is null while no outline is
    // held.
    rt::Sprite* hitOutline() const { return outline_.get(); }
    void dispose() override;

    // The change event sent at each repeat of a held button.
    static constexpr const char* REPEAT = "change";

protected:
    void onProppertiesUpdate() override;
    void addChildren() override;
    void addTopChildren() override;

private:
    void onOver();
    void onOut();
    void onPress(rt::Event& e);
    void onRelease(rt::Event& e);
    void onClick(rt::Event& e);
    void stopRepeat();
    void makeHitArea();
    void push(int direction);
    // Reading gives the drawn size, while the matching setters below write the logical size, so a
    // value written need not be the value read back.
    double widthValue() const { return displayWidth(); }
    double heightValue() const { return displayHeight(); }
    void setWidthValue(double w) { setWidth(w); }
    void setHeightValue(double h) { setHeight(h); }

    std::string backStyle_;
    rt::DisplayObjectPtr back_;
    int rotation_ = 0;
    std::string filterString_;
    std::vector<std::vector<rt::FilterPtr>> frameFilter_;
    bool pressEnable_ = false;
    bool transparentEnable_ = false;
    bool autoSizeAble_ = true;
    bool enable_ = true;
    std::string lockStyle_;
    rt::DisplayObjectPtr lockImage_;
    bool lock_ = false;
    int frame_ = 1;
    int pushCount_ = 0;
    // Far below any ordinary clock reading, so a time measured against it before the first click
    // comes out far longer than delayClickTime.
    double lastClick_ = -1e18;
    rt::Value clickHandle_;
    std::shared_ptr<rt::Timer> startTimer_, stepTimer_;
    std::shared_ptr<rt::Sprite> outline_;
    rt::ListenerGroup own_;
    rt::ListenerHandle releaseWatch_, releaseOnStage_;
};

} // namespace ui

#pragma once
// Display objects that take pointer and keyboard input.
#include "runtime/display/display_object.h"

namespace rt {

class KeyboardEvent;

class InteractiveObject : public DisplayObject {
    VORNA_OBJECT(InteractiveObject, DisplayObject)
public:
    InteractiveObject();

    bool mouseEnabled() const { return mouseEnabled_; }
    void setMouseEnabled(bool v) { mouseEnabled_ = v; }
    bool doubleClickEnabled() const { return doubleClickEnabled_; }
    void setDoubleClickEnabled(bool v) { doubleClickEnabled_ = v; }
    bool tabEnabled() const { return tabEnabled_; }
    void setTabEnabled(bool v) { tabEnabled_ = v; }
    int tabIndex() const { return tabIndex_; }
    void setTabIndex(int v) { tabIndex_ = v; }
    // null: the stage's setting decides; true/false: this object's.
    Value focusRect() const { return focusRect_; }
    void setFocusRect(Value v) { focusRect_ = std::move(v); }
    const std::string& accessibilityName() const { return accessibilityName_; }
    std::string accessibilityNameValue() const { return accessibilityName_; }
    void setAccessibilityName(std::string n) { accessibilityName_ = std::move(n); }
    bool needsSoftKeyboard() const { return needsSoftKeyboard_; }
    void setNeedsSoftKeyboard(bool v) { needsSoftKeyboard_ = v; }

    // --- hooks for subclasses (text fields) ---
    // A press on this object moves the keyboard focus to it.
    virtual bool takesFocusOnPress() const { return false; }
    // The pointer shape over this object: "arrow", "hand" or "ibeam".
    virtual std::string cursor() const { return "arrow"; }
    // Runs after a keyDown dispatched to this (focused) object was not prevented.
    virtual void keyDownDefault(KeyboardEvent& e) {}
    // Text typed while this object has the focus.
    virtual void textInput(const std::string& utf8) {}
    // Focus arrived (true) or left (false); runs before focusIn/focusOut are dispatched.
    virtual void focusChanged(bool focused) {}

private:
    bool mouseEnabled_ = true;
    bool doubleClickEnabled_ = false;
    bool tabEnabled_ = false;
    int tabIndex_ = -1;
    Value focusRect_ = Value(nullptr);
    std::string accessibilityName_;
    bool needsSoftKeyboard_ = false;
};

} // namespace rt

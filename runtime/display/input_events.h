/*
 * Carries the data of one input happening from the stage to its listeners. The sender constructs
 * an event with its type and flags, fills in the public fields and only then dispatches it, so
 * listeners see it complete. The string constants are the type names that senders and listeners
 * must agree on, and clone gives an independent event with the same field values.
 */
#pragma once
// Pointer, keyboard, focus and soft-keyboard events of the display tree.
#include "runtime/display/geometry.h"
#include "runtime/events/event.h"

namespace rt {

class InteractiveObject;

// The local position is relative to the object the event is dispatched to, so it is passed per
// event, while the stage position starts at 0 until the sender sets it.
class MouseEvent : public Event {
    VORNA_OBJECT(MouseEvent, Event)
public:
    static constexpr const char* MOUSE_DOWN = "mouseDown";
    static constexpr const char* MOUSE_UP = "mouseUp";
    static constexpr const char* CLICK = "click";
    static constexpr const char* DOUBLE_CLICK = "doubleClick";
    static constexpr const char* MOUSE_MOVE = "mouseMove";
    static constexpr const char* MOUSE_OVER = "mouseOver";
    static constexpr const char* MOUSE_OUT = "mouseOut";
    // Stage sends the roll events without bubbling, once to each object entered or left, whereas
    // mouseOver and mouseOut bubble from the innermost object.
    static constexpr const char* ROLL_OVER = "rollOver";
    static constexpr const char* ROLL_OUT = "rollOut";
    static constexpr const char* MOUSE_WHEEL = "mouseWheel";

    MouseEvent(std::string type, bool bubbles = true, bool cancelable = false, double localX = 0,
               double localY = 0)
        : Event(std::move(type), bubbles, cancelable), localX(localX), localY(localY) {}
    double localX, localY;
    double stageX = 0, stageY = 0;
    // Stage passes the wheel amount here for mouseWheel and 0 for its other pointer events.
    int delta = 0;
    bool buttonDown = false, ctrlKey = false, altKey = false, shiftKey = false;
    // For the over and out pairs this is the object at the other end of the move. It is a strong
    // reference, so the event keeps that object alive.
    std::shared_ptr<InteractiveObject> relatedObject;
    EventPtr clone() const override;

private:
    Value relatedObjectValue() const;
};

class KeyboardEvent : public Event {
    VORNA_OBJECT(KeyboardEvent, Event)
public:
    static constexpr const char* KEY_DOWN = "keyDown";
    static constexpr const char* KEY_UP = "keyUp";
    KeyboardEvent(std::string type, bool bubbles = true, bool cancelable = false, unsigned charCode = 0,
                  unsigned keyCode = 0)
        : Event(std::move(type), bubbles, cancelable), charCode(charCode), keyCode(keyCode) {}
    unsigned charCode, keyCode;
    bool ctrlKey = false, altKey = false, shiftKey = false;
    EventPtr clone() const override;
};

class FocusEvent : public Event {
    VORNA_OBJECT(FocusEvent, Event)
public:
    static constexpr const char* FOCUS_IN = "focusIn";
    static constexpr const char* FOCUS_OUT = "focusOut";
    FocusEvent(std::string type, bool bubbles = true, bool cancelable = false)
        : Event(std::move(type), bubbles, cancelable) {}
    // On focusOut this is the object gaining the focus, on focusIn the one that lost it; it is
    // empty when there is none.
    std::shared_ptr<InteractiveObject> relatedObject;
    EventPtr clone() const override;

private:
    Value relatedObjectValue() const;
};

class SoftKeyboardEvent : public Event {
    VORNA_OBJECT(SoftKeyboardEvent, Event)
public:
    static constexpr const char* ACTIVATE = "softKeyboardActivate";
    static constexpr const char* DEACTIVATE = "softKeyboardDeactivate";
    SoftKeyboardEvent(std::string type, bool bubbles = true, bool cancelable = false)
        : Event(std::move(type), bubbles, cancelable) {}
    std::string triggerType = "userTriggered";
    EventPtr clone() const override;
};

// Key codes the routing itself looks at.
namespace keys {
constexpr unsigned TAB = 9, ENTER = 13, SHIFT = 16, CONTROL = 17, ESCAPE = 27, SPACE = 32, LEFT = 37, UP = 38,
                   RIGHT = 39, DOWN = 40, BACKSPACE = 8, DELETE_KEY = 46;
}

} // namespace rt

/*
 * Copies the input events and registers their classes under the vorna.events names. Each clone
 * builds a fresh event through the constructor, which covers the type, the bubbling and cancelable
 * flags and the constructor's own extra arguments, and then assigns the remaining public fields by
 * hand. Related objects reach the registered classes through small getters that turn an empty
 * pointer into an explicit null value.
 */
#include "runtime/display/input_events.h"

#include "runtime/display/interactive_object.h"

namespace rt {

// The constructor takes only the local position, so a field added to the class must also be
// assigned here, or the copy silently keeps the default. The related object is shared with the
// copy, not duplicated.
EventPtr MouseEvent::clone() const {
    auto e = std::make_shared<MouseEvent>(type(), bubbles(), cancelable(), localX, localY);
    e->stageX = stageX, e->stageY = stageY, e->delta = delta, e->buttonDown = buttonDown;
    e->ctrlKey = ctrlKey, e->altKey = altKey, e->shiftKey = shiftKey, e->relatedObject = relatedObject;
    return e;
}
Value MouseEvent::relatedObjectValue() const {
    return relatedObject ? Value(relatedObject) : Value(nullptr);
}

EventPtr KeyboardEvent::clone() const {
    auto e = std::make_shared<KeyboardEvent>(type(), bubbles(), cancelable(), charCode, keyCode);
    e->ctrlKey = ctrlKey, e->altKey = altKey, e->shiftKey = shiftKey;
    return e;
}

EventPtr FocusEvent::clone() const {
    auto e = std::make_shared<FocusEvent>(type(), bubbles(), cancelable());
    e->relatedObject = relatedObject;
    return e;
}
Value FocusEvent::relatedObjectValue() const {
    return relatedObject ? Value(relatedObject) : Value(nullptr);
}

EventPtr SoftKeyboardEvent::clone() const {
    auto e = std::make_shared<SoftKeyboardEvent>(type(), bubbles(), cancelable());
    e->triggerType = triggerType;
    return e;
}

// Most fields are bound directly as variables; relatedObject goes through a getter alone, because
// its pointer has to become a value first.
VORNA_DEFINE_CLASS(MouseEvent, "vorna.events.MouseEvent") {
    cls.constructor<std::string, bool, bool, double, double>(1)
        .variable("localX", &MouseEvent::localX)
        .variable("localY", &MouseEvent::localY)
        .variable("stageX", &MouseEvent::stageX)
        .variable("stageY", &MouseEvent::stageY)
        .variable("delta", &MouseEvent::delta)
        .variable("buttonDown", &MouseEvent::buttonDown)
        .variable("ctrlKey", &MouseEvent::ctrlKey)
        .variable("altKey", &MouseEvent::altKey)
        .variable("shiftKey", &MouseEvent::shiftKey)
        .accessor("relatedObject", &MouseEvent::relatedObjectValue);
}
VORNA_DEFINE_CLASS(KeyboardEvent, "vorna.events.KeyboardEvent") {
    cls.constructor<std::string, bool, bool, unsigned, unsigned>(1)
        .variable("charCode", &KeyboardEvent::charCode)
        .variable("keyCode", &KeyboardEvent::keyCode)
        .variable("ctrlKey", &KeyboardEvent::ctrlKey)
        .variable("altKey", &KeyboardEvent::altKey)
        .variable("shiftKey", &KeyboardEvent::shiftKey);
}
VORNA_DEFINE_CLASS(FocusEvent, "vorna.events.FocusEvent") {
    cls.constructor<std::string, bool, bool>(1).accessor("relatedObject", &FocusEvent::relatedObjectValue);
}
VORNA_DEFINE_CLASS(SoftKeyboardEvent, "vorna.events.SoftKeyboardEvent") {
    cls.constructor<std::string, bool, bool>(1).variable("triggerType", &SoftKeyboardEvent::triggerType);
}

} // namespace rt

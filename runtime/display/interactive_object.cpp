/*
 * Sets the flag that marks a display object as able to take input and registers its input
 * properties as getter and setter pairs.
 */
#include "runtime/display/interactive_object.h"

namespace rt {

InteractiveObject::InteractiveObject() {
    // Stage asks isInteractive() and then uses static_cast to InteractiveObject without another
    // check, so this mark must stay limited to objects that really derive from this class.
    isInteractive_ = true;
}

VORNA_DEFINE_CLASS(InteractiveObject, "vorna.display.InteractiveObject") {
    cls.accessor("mouseEnabled", &InteractiveObject::mouseEnabled, &InteractiveObject::setMouseEnabled)
        .accessor("doubleClickEnabled", &InteractiveObject::doubleClickEnabled,
                  &InteractiveObject::setDoubleClickEnabled)
        .accessor("tabEnabled", &InteractiveObject::tabEnabled, &InteractiveObject::setTabEnabled)
        .accessor("tabIndex", &InteractiveObject::tabIndex, &InteractiveObject::setTabIndex)
        .accessor("focusRect", &InteractiveObject::focusRect, &InteractiveObject::setFocusRect)
        .accessor("accessibilityName", &InteractiveObject::accessibilityNameValue,
                  &InteractiveObject::setAccessibilityName)
        .accessor("needsSoftKeyboard", &InteractiveObject::needsSoftKeyboard,
                  &InteractiveObject::setNeedsSoftKeyboard);
}

} // namespace rt

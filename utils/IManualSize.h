#pragma once
// Sizes that stand in for the drawn size of an object: a view rectangle (layers and the
// size functions use it) and a manual size that tips are placed against.
// A framework interface named under ui.core; it lies here because the utilities act on it.
#include "runtime/geom/rectangle.h"

namespace ui {

class IManualSize {
public:
    static constexpr const char* NAME = "com.brelwick.ui.core.IManualSize";
    virtual ~IManualSize() = default;
    virtual rt::Rectangle viewRectangle() const = 0;
};

class IManualTipTargetSize {
public:
    static constexpr const char* NAME = "com.brelwick.ui.core.IManualTipTargetSize";
    virtual ~IManualTipTargetSize() = default;
    virtual double manualWidth() const = 0;
    virtual double manualHeight() const = 0;
};

} // namespace ui

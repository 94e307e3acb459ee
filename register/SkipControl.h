#pragma once
// The "skip the tutorial" box of the character creation screen: a dark plate, a square
// outline, its label and a tick mark that shows while the box is ticked.
#include "runtime/display/shape.h"
#include "runtime/display/sprite.h"

#include <memory>

namespace creation {

class SkipControl : public rt::Sprite {
    VORNA_OBJECT(SkipControl, rt::Sprite)
public:
    static constexpr const char* LABEL = "Öğreticiyi atla";
    static constexpr double WIDTH = 205, HEIGHT = 32;

    SkipControl();
    rt::Shape* tick() const { return tick_.get(); }
    std::shared_ptr<rt::Shape> tickPtr() const { return tick_; }

private:
    std::shared_ptr<rt::Shape> tick_;
};

} // namespace creation

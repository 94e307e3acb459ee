#pragma once
// Builds the bars' pieces by style name from the interface package.
#include "runtime/display/container.h"
#include "runtime/util/trace.h"
#include "ui/ComponentFactory.h"

#include <cmath>
#include <memory>
#include <string>

namespace zeltu::pieces {

// The display the style makes, placed at (x, y) in `parent`; none (and a trace) when the
// package has no such style, so a bar with a piece missing still stands.
template <typename T = rt::DisplayObject>
std::shared_ptr<T> make(const std::string& style, rt::DisplayObjectContainer& parent, double x, double y) {
    std::shared_ptr<T> piece;
    try {
        piece = instance::ComponentFactory::Instance().creat(style).as<T>();
    } catch (...) {
        rt::traceFailure("interface piece " + style);
    }
    if (!piece) return nullptr;
    piece->setX(x);
    piece->setY(y);
    piece->setName(style);
    parent.addChild(piece);
    return piece;
}

// Turns a fold button's down chevron up (or back) about its own middle, `y` being where
// the button stands unturned.
inline void pointUp(rt::DisplayObject& button, bool up, double y) {
    const double h = button.height() / std::abs(button.scaleY());
    button.setScaleY(up ? -1 : 1);
    button.setY(up ? y + h : y);
}

} // namespace zeltu::pieces

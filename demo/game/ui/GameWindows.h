#pragma once
// The game's windows: made by style name, closed by their own answer (close button,
// Escape) and given the keyboard when shown, so Escape reaches them.
#include "runtime/display/display_object.h"
#include "ui/controls/Frame.h"

#include <memory>
#include <string>

namespace zeltu::windows {

// The frame the style makes, or none (and a trace) when the package lacks it.
std::shared_ptr<ui::Frame> make(const std::string& style);

// Takes `shown` (the frame or what holds it) off its parent when the frame answers.
void closeOnResponse(const std::shared_ptr<ui::Frame>& frame, std::weak_ptr<rt::DisplayObject> shown);

// Gives the frame the stage's keyboard focus.
void takeFocus(const std::shared_ptr<ui::Frame>& frame);

} // namespace zeltu::windows

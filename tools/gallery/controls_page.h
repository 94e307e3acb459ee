#pragma once
// The gallery's controls page: a sky under a dimmed background and a frame at (160, 90)
// holding four text buttons, an icon button and a gem with a shine. Drawn still (each
// button held in one state, the shine stopped at one moment) for a picture, or live for a
// window where a person hovers, presses and drags.
#include "effect/Effects.h"
#include "runtime/display/stage.h"
#include "ui/controls/AbstractTextButton.h"
#include "ui/controls/Frame.h"

#include <memory>
#include <vector>

namespace gallery {

constexpr int CONTROLS_PAGE_WIDTH = 960;
constexpr int CONTROLS_PAGE_HEIGHT = 480;

struct ControlsPage {
    std::shared_ptr<ui::Frame> window;
    // Normal, over, down and locked when still; the last is locked in both modes.
    std::vector<std::shared_ptr<ui::AbstractTextButton>> buttons;
    std::shared_ptr<ui::Component> icon;
    std::shared_ptr<effect::ShinerAnimation> shine;
};

enum class PageMode { Still, Live };

// Registers the art, reads the demo and controls sets, sets up the stage reference and the
// layers on the stage, then builds the page into them.
ControlsPage buildControlsPage(const std::shared_ptr<rt::Stage>& stage, PageMode mode);

} // namespace gallery

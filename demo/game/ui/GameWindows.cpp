/*
 * Makes windows by style name, turning a failure into a trace and a null frame that callers must
 * check for.
 */
#include "demo/game/ui/GameWindows.h"

#include "events/FrameEvent.h"
#include "runtime/display/stage.h"
#include "runtime/util/trace.h"
#include "ui/ComponentFactory.h"

namespace zeltu::windows {

std::shared_ptr<ui::Frame> make(const std::string& style) {
    try {
        return instance::ComponentFactory::Instance().creat(style).as<ui::Frame>();
    } catch (...) {
        rt::traceFailure("window " + style);
    }
    return nullptr;
}

void closeOnResponse(const std::shared_ptr<ui::Frame>& frame, std::weak_ptr<rt::DisplayObject> shown) {
    // The frame keeps this listener, so a strong pointer to itself or its holder would keep both
    // alive.
    frame->addEventListener(events::FrameEvent::RESPONSE, [shown](rt::Event&) {
        if (auto s = shown.lock())
            if (auto* parent = s->parent()) parent->removeChild(s);
    });
}

void takeFocus(const std::shared_ptr<ui::Frame>& frame) {
    // Does nothing until the frame is on a stage, so add it first.
    if (auto* stage = frame->stage()) stage->setFocus(frame);
}

} // namespace zeltu::windows

/*
 * Counts frames and pointer events on the stage and turns them into a log line every 2 seconds.
 * The listeners only update the public fields, and report reads them. The frame count starts anew
 * with each report, while the pointer counts run on from construction.
 */
#include "shell/wide_diag.h"

#include "runtime/display/input_events.h"
#include "runtime/display/stage.h"

#include <cmath>

namespace shell {

std::string diagPath(const rt::DisplayObject* object) {
    std::string path;
    for (int level = 0; object && level < 5; ++level, object = object->parent()) {
        std::string name = object->qualifiedClassName();
        // Cuts the package off at the last colon, so "a.b::Box" becomes "Box".
        if (auto colon = name.rfind(':'); colon != std::string::npos) name = name.substr(colon + 1);
        if (level) path += "<";
        path += name + "@" + std::to_string(long(object->x())) + "," + std::to_string(long(object->y()));
    }
    return path;
}

WideDiag::WideDiag(rt::Stage& stage, Log log) : stage_(stage), log_(std::move(log)) {
    listeners_ += stage_.addEventListener(rt::Event::ENTER_FRAME, [this](rt::Event&) { ++diagFrames; });
    // Listening in the capture phase at high priority counts a press before handlers deeper in the
    // display tree can stop it.
    listeners_ += stage_.addEventListener(
        rt::MouseEvent::MOUSE_DOWN,
        [this](rt::Event& e) {
            ++diagDown;
            // A target that is no display object casts to null and gives an empty path.
            diagTarget = diagPath(dynamic_cast<const rt::DisplayObject*>(e.target()));
        },
        true, POINTER_PRIORITY);
    listeners_ += stage_.addEventListener(
        rt::MouseEvent::MOUSE_UP, [this](rt::Event&) { ++diagUp; }, true, POINTER_PRIORITY);
    listeners_ += stage_.addEventListener(
        rt::MouseEvent::CLICK, [this](rt::Event&) { ++diagClick; }, true, POINTER_PRIORITY);
    timer_ = rt::Timer::create(REPORT_MS);
    timer_->addEventListener(rt::TimerEvent::TIMER, [this](rt::Event&) { report(); });
    timer_->start();
}

// The timer's listener holds a bare this, and the timer is shared, so it is stopped and emptied
// here instead of just being released.
WideDiag::~WideDiag() {
    if (timer_) {
        timer_->stop();
        timer_->removeAllEventListeners();
    }
}

void WideDiag::report() {
    const int fps = int(std::lround(diagFrames / (REPORT_MS / 1000.0)));
    // Reset before the width check, so frames from a narrow period do not swell the next rate; 60
    // frames in 2 s give 30.
    diagFrames = 0;
    const int w = stage_.stageWidth();
    if (w <= WIDE_LIMIT) return;
    const std::string line = "WIDE fps=" + std::to_string(fps) + " stage=" + std::to_string(w) + "x" +
                             std::to_string(stage_.stageHeight()) + " down=" + std::to_string(diagDown) +
                             " up=" + std::to_string(diagUp) + " click=" + std::to_string(diagClick) +
                             " target=" + diagTarget;
    if (line == diagLastLine && fps >= SLOW_FPS) return;
    diagLastLine = line;
    log_(line);
}

} // namespace shell

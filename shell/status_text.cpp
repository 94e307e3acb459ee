/*
 * Collects log lines cheaply and defers the costly layout to a frame callback that exists only
 * while there is something new to show. While the field is hidden the callback stays registered,
 * so the text appears on the first frame after it is shown.
 */
#include "shell/status_text.h"

#include "runtime/display/container.h"
#include "runtime/loop/event_loop.h"
#include "runtime/text/text_field.h"

namespace shell {

StatusText::StatusText(std::shared_ptr<rt::TextField> field) : field_(std::move(field)) {}

StatusText::~StatusText() {
    // The callback captures `this` and must not outlive it.
    if (frameCallback_) rt::EventLoop::instance().removeFrameCallback(frameCallback_);
}

void StatusText::add(const std::string& line) {
    lines_.push_back(line);
    while (lines_.size() > MAX_LINES)
        lines_.pop_front();
    changed_ = true;
    if (!frameCallback_) frameCallback_ = rt::EventLoop::instance().addFrameCallback([this] { refresh(); });
}

bool StatusText::shown() const {
    auto field = field_.lock();
    if (!field || !field->stage()) return false;
    // A hidden ancestor hides the field too.
    for (const rt::DisplayObject* o = field.get(); o; o = o->parent())
        if (!o->visible()) return false;
    return true;
}

void StatusText::refresh() {
    if (!changed_ || !shown()) return;
    auto field = field_.lock();
    std::string text;
    for (auto& l : lines_) {
        text += l;
        text += '\n';
    }
    field->setText(std::move(text));
    field->scrollToLastLine();
    changed_ = false;
    // Removed until the next add registers it again.
    if (frameCallback_) rt::EventLoop::instance().removeFrameCallback(frameCallback_);
    frameCallback_ = 0;
}

} // namespace shell

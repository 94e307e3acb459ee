#pragma once
// A dead end of the road, told on the stage: a dark backdrop that takes the pointer, a
// panel with what happened in words and one button for what the player can do. The shell
// (before the loader module runs) and the loader module (after the hand-off) both show
// their dead ends this way, each with its own texts and lettering.
#include "runtime/display/sprite.h"
#include "runtime/text/text_field.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace rt {

// The lettering of a notice's message; the panel and the button are the same for everyone.
struct NoticeLettering {
    std::string font = "_sans";
    double size = 17;
    std::uint32_t color = 0xF0D9A0;
    bool bold = false;
};

class StageNotice : public Sprite {
    VORNA_OBJECT(StageNotice, Sprite)
public:
    using Lettering = NoticeLettering;

    // A notice for a stage of this size; add it on top of everything and call `layout`
    // when the size changes. A click on the button runs `action` (after the notice has
    // taken itself off the display).
    static std::shared_ptr<StageNotice> create(std::string message, std::string actionLabel,
                                               std::function<void()> action, NoticeLettering lettering = NoticeLettering());

    void layout(double stageWidth, double stageHeight);
    const std::string& message() const { return message_; }
    // Takes the notice off the display; its button does nothing any more.
    void close();

private:
    void build();
    void press();

    std::string message_;
    std::string actionLabel_;
    std::function<void()> action_;
    Lettering lettering_;
    std::shared_ptr<Sprite> backdrop_;
    std::shared_ptr<Sprite> panel_;
    std::shared_ptr<TextField> text_;
    std::shared_ptr<Sprite> button_;
    std::shared_ptr<TextField> label_;
    bool closed_ = false;
};

} // namespace rt

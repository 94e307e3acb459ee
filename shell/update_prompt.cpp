/*
 * Draws a full-screen prompt with a headline, a note and two buttons, laid out from the given size
 * and one scale factor. A shared_ptr must own the object before build runs, because the click
 * handlers take a weak reference to it. A download click opens the address and leaves the prompt
 * up with a note; the other button removes the prompt and then calls dismissed_.
 */
#include "shell/update_prompt.h"

#include "runtime/display/input_events.h"
#include "runtime/text/text_field.h"
#include "runtime/text/text_format.h"

#include <algorithm>
#include <cmath>

namespace shell {

namespace {
std::shared_ptr<rt::TextField> makeText(double size, uint32_t colour, bool bold) {
    auto t = rt::TextField::create();
    auto f = rt::TextFormat::create();
    f->font = "_sans";
    f->size = std::floor(size); // font sizes are cut to whole pixels
    f->color = colour;
    f->bold = bold;
    f->align = rt::TextAlign::Center;
    t->setDefaultTextFormat(f);
    t->setSelectable(false);
    return t;
}
} // namespace

// The scale is the smaller ratio to an 800 by 600 layout, but at least 1: 1600 by 900 gives min(2,
// 1.5) = 1.5, while 480 by 320 stays at 1.
UpdatePrompt::UpdatePrompt(double w, double h, Texts texts,
                           std::function<void(const std::string&)> openAddress,
                           std::function<void()> dismissed)
    : w_(w), h_(h), s_(std::max(1.0, std::min(w / 800, h / 600))), texts_(std::move(texts)),
      open_(std::move(openAddress)), dismissed_(std::move(dismissed)) {}

void UpdatePrompt::build() {
    graphics().beginFill(0x120D08, 1);
    graphics().drawRect(0, 0, w_, h_);
    graphics().endFill();

    headline_ = makeText(20 * s_, 0xF0D9A0, true);
    headline_->setMultiline(true);
    headline_->setWordWrap(true);
    headline_->setWidth(0.8 * w_);
    headline_->setX(0.1 * w_);
    headline_->setY(0.28 * h_);
    headline_->setText("Yeni sürüm hazır: " + texts_.newVersion + "\n(sizdeki: " + texts_.ownVersion +
                       ")\n\nHaritalar ve pencereler daha hızlı açılır.");
    // Measured only after width and text are set, because wrapping decides how many lines there
    // are.
    headline_->setHeight(headline_->textHeight() + 10);
    addChild(headline_);

    note_ = makeText(14 * s_, 0xCCCCCC, false);
    note_->setMultiline(true);
    note_->setWordWrap(true);
    note_->setWidth(0.8 * w_);
    note_->setX(0.1 * w_);
    note_->setY(0.72 * h_);
    // The note is empty until a download click, so its height is fixed here instead of measured.
    note_->setHeight(60 * s_);
    addChild(note_);

    // Buttons are 200 * s_ wide, so these offsets leave a gap of 20 * s_ around the middle: with
    // w_ = 800 and scale 1 they span 190 to 390 and 410 to 610.
    download_ = makeButton(DOWNLOAD_LABEL, 0x2E7D32, w_ / 2 - 210 * s_, 0.55 * h_);
    later_ = makeButton(LATER_LABEL, 0x555555, w_ / 2 + 10 * s_, 0.55 * h_);

    // With a strong pointer the prompt would own a button whose listener owns the prompt, and
    // neither would be freed.
    std::weak_ptr<UpdatePrompt> weak = self<UpdatePrompt>();
    download_->addEventListener(rt::MouseEvent::CLICK, [weak](rt::Event&) {
        auto p = weak.lock();
        if (!p) return;
        try {
            if (p->open_) p->open_(p->texts_.downloadAddress);
        } catch (...) {
            // Nothing is reported; the note still changes.
        }
        p->note_->setText(DOWNLOAD_NOTE);
    });
    later_->addEventListener(rt::MouseEvent::CLICK, [weak](rt::Event&) {
        auto p = weak.lock();
        if (!p || p->gone_) return;
        // Set first, so a second click cannot call dismissed_ again. The local p keeps the prompt
        // alive once the parent has let go of it.
        p->gone_ = true;
        if (auto parent = p->parent()) parent->removeChild(p);
        if (p->dismissed_) p->dismissed_();
    });
}

std::shared_ptr<rt::Sprite> UpdatePrompt::makeButton(const std::string& label, uint32_t colour, double x,
                                                     double y) {
    auto b = std::make_shared<rt::Sprite>();
    b->graphics().beginFill(colour, 1);
    b->graphics().drawRoundRect(0, 0, 200 * s_, 50 * s_, 14 * s_, 14 * s_);
    b->graphics().endFill();
    b->setX(x);
    b->setY(y);
    b->setButtonMode(true);
    b->setUseHandCursor(true);
    auto text = makeText(18 * s_, 0xFFFFFF, true);
    text->setWidth(200 * s_);
    text->setHeight(30 * s_);
    text->setY(12 * s_);
    // The label takes no mouse events, so the button sprite itself is the target of a click.
    text->setMouseEnabled(false);
    text->setText(label);
    b->addChild(text);
    addChild(b);
    return b;
}

} // namespace shell

/*
 * Builds a modal message panel with one button and redraws it for a given stage size. create()
 * makes the children once through build(), and layout() then measures the message and sizes the
 * panel and button around it, so it can run again on every resize. A click goes to press(), which
 * closes the notice and then runs the stored action; the closed flag makes both press() and
 * close() work at most once.
 */
#include "runtime/text/stage_notice.h"

#include "runtime/display/input_events.h"
#include "runtime/text/text_format.h"

#include <algorithm>
#include <cmath>

namespace rt {

namespace {
constexpr std::uint32_t PANEL_FILL = 0x1A120B;
constexpr std::uint32_t PANEL_BORDER = 0xB8873A;
constexpr std::uint32_t BUTTON_FILL = 0x8E3B12;
} // namespace

std::shared_ptr<StageNotice> StageNotice::create(std::string message, std::string actionLabel,
                                                 std::function<void()> action, Lettering lettering) {
    auto n = std::make_shared<StageNotice>();
    n->message_ = std::move(message);
    n->actionLabel_ = std::move(actionLabel);
    n->action_ = std::move(action);
    n->lettering_ = std::move(lettering);
    n->build();
    // The size 1000 by 600 gives scale 1, so the notice has drawn geometry even before the caller
    // passes the real stage size.
    n->layout(1000, 600);
    return n;
}

void StageNotice::build() {
    setName("stageNotice");
    backdrop_ = std::make_shared<Sprite>();
    panel_ = std::make_shared<Sprite>();
    text_ = TextField::create();
    text_->setName("noticeText");
    text_->setMultiline(true);
    text_->setWordWrap(true);
    text_->setSelectable(false);
    text_->setMouseEnabled(false);
    button_ = std::make_shared<Sprite>();
    button_->setName("noticeButton");
    button_->setButtonMode(true);
    button_->setUseHandCursor(true);
    button_->setMouseChildren(false);
    label_ = TextField::create();
    label_->setSelectable(false);
    label_->setMouseEnabled(false);
    button_->addChild(label_);
    addChild(backdrop_);
    addChild(panel_);
    addChild(text_);
    addChild(button_);
    // The button belongs to the notice, so a strong pointer in its listener would form a cycle and
    // keep both alive.
    std::weak_ptr<StageNotice> weak = self<StageNotice>();
    button_->addEventListener(MouseEvent::CLICK, [weak](Event&) {
        if (auto n = weak.lock()) n->press();
    });
}

void StageNotice::layout(double w, double h) {
    // Written as a negated test so that NaN is turned away as well as zero and negative sizes; the
    // previous layout then stays.
    if (!(w > 0) || !(h > 0)) return;
    // The smaller ratio decides, but never below 0.8: a 500 by 300 stage gives 0.5, raised to 0.8,
    // so the panel is min(416, 480) = 416 wide and its text 384.
    const double s = std::max(0.8, std::min(w / 1000, h / 600));
    auto& back = backdrop_->graphics();
    back.clear();
    back.beginFill(0x000000, 0.6);
    back.drawRect(0, 0, w, h);
    back.endFill();

    auto format = TextFormat::create();
    format->font = lettering_.font;
    format->size = std::floor(lettering_.size * s);
    format->color = lettering_.color;
    format->bold = lettering_.bold;
    format->align = TextAlign::Center;
    const double pw = std::min(520 * s, w - 20), textWidth = pw - 40 * s;
    text_->setDefaultTextFormat(format);
    text_->setWidth(textWidth);
    text_->setText(message_);
    // The measured height depends on format, width and text, so all three are set before this
    // line, and the panel height follows from it.
    const double textHeight = std::ceil(text_->textHeight()) + 6;
    text_->setHeight(textHeight);
    const double bw = 200 * s, bh = 44 * s;
    const double ph = 24 * s + textHeight + 20 * s + bh + 22 * s;
    const double px = std::round((w - pw) / 2), py = std::round((h - ph) / 2);

    auto& panel = panel_->graphics();
    panel.clear();
    panel.lineStyle(2, PANEL_BORDER, 1);
    panel.beginFill(PANEL_FILL, 0.97);
    panel.drawRoundRect(px, py, pw, ph, 16 * s, 16 * s);
    panel.endFill();
    text_->setX(px + 20 * s);
    text_->setY(py + 24 * s);

    auto& button = button_->graphics();
    button.clear();
    button.beginFill(BUTTON_FILL, 1);
    button.drawRoundRect(0, 0, bw, bh, 12 * s, 12 * s);
    button.endFill();
    button_->setX(std::round((w - bw) / 2));
    button_->setY(std::round(py + ph - 22 * s - bh));
    auto labelFormat = TextFormat::create();
    labelFormat->font = lettering_.font;
    labelFormat->size = std::floor(16 * s);
    labelFormat->color = 0xFFFFFF;
    labelFormat->bold = true;
    labelFormat->align = TextAlign::Center;
    label_->setDefaultTextFormat(labelFormat);
    label_->setWidth(bw);
    label_->setText(actionLabel_);
    label_->setHeight(std::ceil(label_->textHeight()) + 4);
    label_->setY(std::round((bh - label_->height()) / 2));
}

void StageNotice::close() {
    if (closed_) return;
    // Set before the removal, so a call that comes back here during removeChild() returns at once.
    closed_ = true;
    if (auto p = parent()) p->removeChild(self<DisplayObject>());
}

void StageNotice::press() {
    if (closed_) return;
    // Removal from the parent may drop the last other owner; this pointer keeps the notice alive
    // until press() returns.
    auto keep = self<StageNotice>();
    // Taken out first so that the action can run from a local after the notice has left the
    // display.
    auto action = std::move(action_);
    close();
    if (action) action();
}

VORNA_DEFINE_CLASS(StageNotice, "vorna.display.StageNotice") {}

} // namespace rt

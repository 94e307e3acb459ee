/*
 * Draws the whole control in its constructor and leaves the tick hidden. Nothing here reacts to
 * clicks: the owner listens on the control and changes the tick's visibility through its accessor.
 */
#include "register/SkipControl.h"

#include "runtime/text/text_field.h"
#include "runtime/text/text_format.h"

namespace creation {

SkipControl::SkipControl() {
    auto& g = graphics();
    g.beginFill(0x102030, 1);
    g.drawRoundRect(0, 0, WIDTH, HEIGHT, 5);
    g.endFill();
    g.lineStyle(2, 0xBCA36D, 1);
    g.drawRect(8, 7, 17, 17);
    // Clearing the style stops later drawing on this surface from inheriting the outline.
    g.lineStyle();

    auto label = rt::TextField::create();
    auto format = rt::TextFormat::create();
    format->font = "Tahoma";
    format->size = 13;
    format->color = 0xF0DFA8;
    format->bold = true;
    label->setDefaultTextFormat(format);
    label->setText(LABEL);
    label->setX(34);
    label->setY(5);
    label->setWidth(165);
    label->setHeight(25);
    label->setSelectable(false);
    label->setMouseEnabled(false);
    addChild(label);

    tick_ = std::make_shared<rt::Shape>();
    auto& t = tick_->graphics();
    t.lineStyle(3, 0x79D3A1, 1);
    // The three points stay inside the square, which spans 8 to 25 across and 7 to 24 down.
    t.moveTo(10, 16);
    t.lineTo(15, 21);
    t.lineTo(24, 10);
    tick_->setVisible(false);
    addChild(tick_);

    // Clicks are taken by the control as a whole.
    setMouseChildren(false);
    setButtonMode(true);
}

VORNA_DEFINE_CLASS(SkipControl, "register.SkipControl") {
    cls.constructor<>();
}

} // namespace creation

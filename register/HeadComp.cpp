/*
 * Shows one hero's head and switches it between a small and a large state. The constructor loads
 * four pictures by head id, scales the background and head together in one inner sprite, and hides
 * the hover frame and light. A click does not select anything here: it only reaches the handler,
 * and whoever owns the head calls setSelected.
 */
#include "register/HeadComp.h"

#include "runtime/display/bitmap.h"
#include "runtime/display/input_events.h"
#include "ui/ComponentFactory.h"
#include "utils/ObjectUtils.h"

namespace creation {

HeadComp::HeadComp(rt::Args args) {
    headId_ = args.size() > 0 ? args[0].toInt() : 0;
    if (args.size() > 1) clickHandler_ = args[1];
    const std::string id = std::to_string(headId_);
    inner_ = std::make_shared<rt::Sprite>();
    inner_->setScaleX(SMALL_SCALE);
    inner_->setScaleY(SMALL_SCALE);
    for (const char* part : {"headBg", "head"})
        if (auto picture = art(part + id)) {
            if (auto* bitmap = dynamic_cast<rt::Bitmap*>(picture.get())) bitmap->setSmoothing(true);
            inner_->addChild(picture);
        }
    addChild(inner_);
    hover_ = art("selectedBg" + id);
    if (hover_) {
        hover_->setX(-15);
        hover_->setY(-16);
        hover_->setVisible(false);
        addChild(hover_);
    }
    light_ = art("lightBg" + id);
    if (light_) {
        light_->setX(-145);
        light_->setY(120);
        light_->setVisible(false);
        addChild(light_);
    }
    setButtonMode(true);
    // The listeners capture a bare this, so they are kept in own_ and dropped with it.
    own_ += addEventListener(rt::MouseEvent::ROLL_OVER, [this](rt::Event&) {
        if (hover_ && !selected_) hover_->setVisible(true);
    });
    own_ += addEventListener(rt::MouseEvent::ROLL_OUT, [this](rt::Event&) {
        if (hover_) hover_->setVisible(false);
    });
    own_ += addEventListener(rt::MouseEvent::CLICK, [this](rt::Event& e) {
        if (clickHandler_.isFunction()) clickHandler_.call({rt::Value(e.shared_from_this())});
    });
}

rt::DisplayObjectPtr HeadComp::art(const std::string& name) {
    return instance::ComponentFactory::Instance().creatBitmap(ART + name);
}

void HeadComp::setSelected(bool on) {
    selected_ = on;
    // Growing from 0.65 to 1 spreads the picture right and down from its origin, so it is also
    // moved left and up.
    inner_->setScaleX(on ? 1 : SMALL_SCALE);
    inner_->setScaleY(on ? 1 : SMALL_SCALE);
    inner_->setX(on ? -30 : 0);
    inner_->setY(on ? -45 : 0);
    if (on && hover_) hover_->setVisible(false);
    if (light_) light_->setVisible(on);
    // A selected head takes no mouse input until it is deselected, so the hover frame is hidden
    // above without waiting for a roll-out.
    setMouseEnabled(!on);
}

void HeadComp::dispose() {
    // Listeners go first, so no mouse event can reach parts that are being disposed.
    own_.clear();
    clickHandler_ = rt::Value();
    for (const rt::DisplayObjectPtr& part : {rt::DisplayObjectPtr(inner_), hover_, light_})
        if (part) utils::ObjectUtils::disposeObject(rt::Value(part));
    ui::Component::dispose();
}

VORNA_DEFINE_CLASS(HeadComp, "register.HeadComp") {
    cls.constructorWithArgs({"int", "*"})
        .accessor("headId", &HeadComp::headId)
        .accessor("selected", &HeadComp::selected, &HeadComp::setSelected);
}

} // namespace creation

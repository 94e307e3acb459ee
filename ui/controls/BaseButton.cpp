/*
 * Turns pointer events into button behaviour: a numbered frame for each state (1 idle, 2 pointer
 * over, 3 pressed, 4 disabled), an optional shift while pressed, repeat events while held, and a
 * filter for clicks. Many setters only record a value and report it; onProppertiesUpdate then
 * sizes and rotates the background, rebuilds the hit area and applies the frame again, in that
 * order. A press adds listeners on the stage and may start the repeat timers; onRelease or dispose
 * ends both. Displays made from styles belong to the button and are disposed when replaced.
 */
#include "ui/controls/BaseButton.h"

#include "runtime/display/bitmap.h"
#include "runtime/display/input_events.h"
#include "runtime/display/stage.h"
#include "runtime/loop/event_loop.h"
#include "ui/ComponentFactory.h"
#include "ui/ComponentSetting.h"
#include "ui/controls/PNGHitAreaFactory.h"
#include "ui/tip/ShowTipManager.h"
#include "utils/DisplayUtils.h"
#include "utils/ObjectUtils.h"

#include <climits>
#include <cmath>

namespace ui {

BaseButton::BaseButton() {
    // The button itself is the pointer target, never one of its parts.
    setMouseChildren(false);
    setButtonMode(true);
    // own_ keeps the registrations whose handlers capture a bare this; dispose clears it before
    // anything else is released.
    own_ += addEventListener(rt::MouseEvent::ROLL_OVER, [this](rt::Event&) { onOver(); });
    own_ += addEventListener(rt::MouseEvent::ROLL_OUT, [this](rt::Event&) { onOut(); });
    own_ += addEventListener(rt::MouseEvent::MOUSE_DOWN, [this](rt::Event& e) { onPress(e); });
    // The highest priority puts onClick ahead of click listeners with a lower one, so a refused
    // click can be stopped before they see it.
    own_ += addEventListener(rt::MouseEvent::CLICK, [this](rt::Event& e) { onClick(e); }, false, INT_MAX);
}

void BaseButton::setBackStyle(std::string style) {
    if (style == backStyle_) return;
    backStyle_ = std::move(style);
    setBackgound(backStyle_.empty() ? nullptr
                                    : instance::ComponentFactory::Instance().creat(backStyle_).as<rt::DisplayObject>());
}

void BaseButton::setBackgound(rt::DisplayObjectPtr display) {
    if (display == back_) return;
    if (back_) utils::ObjectUtils::disposeObject(rt::Value(rt::ObjectPtr(back_)));
    back_ = std::move(display);
    onPropertiesChanged(P_backStyle);
}

void BaseButton::setBackgoundRotation(int degrees) {
    if (degrees == rotation_) return;
    rotation_ = degrees;
    onPropertiesChanged(P_backgoundRotation);
}

void BaseButton::setFilterString(std::string text) {
    filterString_ = std::move(text);
    frameFilter_ = instance::ComponentFactory::Instance().creatFrameFilters(filterString_);
}

void BaseButton::setPressEnable(bool on) {
    if (on == pressEnable_) return;
    pressEnable_ = on;
    onPropertiesChanged(P_pressEnable);
}

void BaseButton::setTransparentEnable(bool on) {
    if (on == transparentEnable_) return;
    transparentEnable_ = on;
    onPropertiesChanged(P_transparentEnable);
}

void BaseButton::setAutoSizeAble(bool on) {
    if (on == autoSizeAble_) return;
    autoSizeAble_ = on;
    onPropertiesChanged(P_autoSizeAble);
}

// pushCount_ keeps the net number of shifts, so setEnable can take back exactly what was added.
// With an offset of 1, push(1) moves the button from (10, 10) to (11, 11) and push(-1) brings it
// back.
void BaseButton::push(int direction) {
    const double d = double(ComponentSetting::DISPLACEMENT_OFFSET) * direction;
    setX(x() + d);
    setY(y() + d);
    pushCount_ += direction;
}

void BaseButton::setEnable(bool on) {
    if (on == enable_) return;
    enable_ = on;
    // With supportTipsWhenGray, disabling leaves pointer input as it was, and enableMouseAble
    // turns it on in either case. The enable_ checks in the handlers still refuse presses and
    // clicks.
    if (!supportTipsWhenGray) setMouseEnabled(on);
    setUseHandCursor(on);
    setFrame(on ? 1 : 4);
    if (enableMouseAble) setMouseEnabled(true);
    // Undo any push at once; the release that follows then does nothing.
    const double d = double(ComponentSetting::DISPLACEMENT_OFFSET) * pushCount_;
    setX(x() - d);
    setY(y() - d);
    pushCount_ = 0;
    if (!on) stopRepeat();
}

void BaseButton::setLockStyle(std::string style) {
    if (style == lockStyle_) return;
    lockStyle_ = std::move(style);
    if (lockImage_) utils::ObjectUtils::disposeObject(rt::Value(rt::ObjectPtr(lockImage_)));
    lockImage_ = lockStyle_.empty() ? nullptr
                                    : instance::ComponentFactory::Instance().creat(lockStyle_).as<rt::DisplayObject>();
    if (lockImage_) lockImage_->setVisible(false);
    onPropertiesChanged(P_lockStyle);
}

// Without a lock image only the flag is stored and the enabled state does not change. With one,
// unlocking enables the button even if a separate setEnable(false) had disabled it.
void BaseButton::setLock(bool on) {
    lock_ = on;
    if (!lockImage_) return;
    lockImage_->setVisible(on);
    setEnable(!on);
}

void BaseButton::setFrame(int frame) {
    frame_ = frame;
    if (back_) utils::DisplayUtils::setFrame(*back_, frame);
    // Filters are indexed from 0 and frames from 1, so the disabled frame 4 uses entry 3. A frame
    // beyond the list leaves the current filters in place.
    if (frame >= 1 && int(frameFilter_.size()) >= frame) setFilters(frameFilter_[size_t(frame - 1)]);
}

// While the mouse button is held the frame does not change here or in onOut, so a pressed button
// dragged out and back keeps frame 3. Without a stage, the mouse button counts as not held.
void BaseButton::onOver() {
    rt::Stage* s = stage();
    if (enable_ && !(s && s->buttonDown())) setFrame(2);
}

void BaseButton::onOut() {
    rt::Stage* s = stage();
    if (enable_ && !(s && s->buttonDown())) setFrame(1);
    stopRepeat();
}

void BaseButton::onPress(rt::Event& e) {
    if (e.cancelable() || !enable_) return;
    setFrame(3);
    if (displacement && pushCount_ < 1) push(1);
    // Releases anywhere: on their way to a target, or at the bare stage.
    if (rt::Stage* s = stage(); s && !releaseWatch_) {
        releaseWatch_ = s->addEventListener(rt::MouseEvent::MOUSE_UP, [this](rt::Event& up) { onRelease(up); }, true);
        releaseOnStage_ = s->addEventListener(rt::MouseEvent::MOUSE_UP, [this, s](rt::Event& up) {
            if (up.target() == s) onRelease(up);
        });
    }
    if (pressEnable_) {
        // The first REPEAT is sent at the press itself; the start timer sends none but starts the
        // step timer. With the default 500 and 100 ms, holding for 750 ms gives events at about 0,
        // 600 and 700 ms.
        dispatchEvent(std::make_shared<rt::Event>(REPEAT));
        if (startTimer_) {
            startTimer_->reset();
            startTimer_->start();
        }
    }
}

void BaseButton::onRelease(rt::Event& e) {
    // Removed before the enable_ test, so a button disabled during the press does not keep its
    // stage listeners. Its shift was already undone in setEnable.
    releaseWatch_.remove();
    releaseOnStage_.remove();
    if (!enable_) return;
    if (displacement && pushCount_ > -1 && pushCount_ > 0) push(-1);
    bool onSelf = false;
    for (auto* d = dynamic_cast<rt::DisplayObject*>(e.target()); d; d = d->parent())
        if (d == this) onSelf = true;
    setFrame(onSelf ? 2 : 1);
    stopRepeat();
}

void BaseButton::stopRepeat() {
    if (startTimer_) startTimer_->stop();
    if (stepTimer_) stepTimer_->stop();
}

void BaseButton::onClick(rt::Event& e) {
    if (autoHideTip) ShowTipManager::Instance().hideTip(this);
    const double now = rt::EventLoop::instance().now();
    const bool tooSoon = delayClick && now - lastClick_ < delayClickTime;
    // Refused clicks move the mark too, so the wait starts over each time. With a delay of 500,
    // after a click at 1000 those at 1400 and 1800 are refused and one at 2300 passes.
    lastClick_ = now;
    if (tooSoon || !enable_) {
        e.stopImmediatePropagation();
        return;
    }
    if (clickHandle_.isFunction()) clickHandle_.call({rt::Value(e.shared_from_this())});
}

void BaseButton::onProppertiesUpdate() {
    Component::onProppertiesUpdate();
    if (changed(P_pressEnable) && pressEnable_) {
        startTimer_ = rt::Timer::create(ComponentSetting::BUTTON_PRESS_START_TIME, 1);
        stepTimer_ = rt::Timer::create(ComponentSetting::BUTTON_PRESS_STEP_TIME);
        // The button owns the timers, so a strong pointer in their listeners would form a cycle
        // that keeps both alive.
        std::weak_ptr<BaseButton> weak = self<BaseButton>();
        startTimer_->addEventListener(rt::TimerEvent::TIMER, [weak](rt::Event&) {
            if (auto b = weak.lock(); b && b->stepTimer_) b->stepTimer_->start();
        });
        stepTimer_->addEventListener(rt::TimerEvent::TIMER, [weak](rt::Event&) {
            if (auto b = weak.lock()) b->dispatchEvent(std::make_shared<rt::Event>(REPEAT));
        });
    }
    if ((changed(P_width) || changed(P_height)) && back_) {
        back_->set("width", width_);
        back_->set("height", height_);
    }
    // Runs after the size is written to the background, so a size set in the same update is what
    // gets measured here. A background that measures 0 by 0 leaves the button's size alone.
    if (changed(P_backStyle) && autoSizeAble_ && back_) {
        const double w = back_->get("width").toNumber(), h = back_->get("height").toNumber();
        if (w > 0 || h > 0) width_ = w, height_ = h;
    }
    if (changed(P_backgoundRotation) && back_) {
        // Rotation turns about the display's origin, so its box can end up at negative
        // coordinates. A 40 by 20 picture at the origin turned by 90 degrees spans x from -20 to
        // 0; subtracting b.x moves it to x = 20, and the box starts at 0 again.
        back_->setRotation(rotation_);
        rt::RectF b = back_->getBounds(this);
        back_->setX(back_->x() - b.x);
        back_->setY(back_->y() - b.y);
    }
    if (changed(P_width) || changed(P_height) || changed(P_backStyle) || changed(P_backgoundRotation) ||
        changed(P_transparentEnable))
        makeHitArea();
    setFrame(frame_);
}

void BaseButton::makeHitArea() {
    if (outline_) {
        utils::ObjectUtils::removeFromParent(outline_.get());
        setHitArea(nullptr);
        outline_.reset();
    }
    if (!transparentEnable_ || !back_) return;
    rt::BitmapDataPtr picture;
    if (auto* bitmap = dynamic_cast<rt::Bitmap*>(back_.get())) picture = bitmap->bitmapData();
    if (!picture) {
        // Not a picture: its whole box counts.
        const int w = std::max(1, int(std::ceil(back_->width()))), h = std::max(1, int(std::ceil(back_->height())));
        picture = std::make_shared<rt::BitmapData>(w, h, false, 0xFFFFFFFF);
        picture->draw(*back_);
    }
    outline_ = PNGHitAreaFactory::drawHitArea(*picture);
    outline_->setAlpha(0);
    outline_->setX(back_->x());
    outline_->setY(back_->y());
    outline_->setScaleX(back_->scaleX());
    outline_->setScaleY(back_->scaleY());
    addChild(outline_);
    setHitArea(outline_);
}

void BaseButton::addChildren() {
    if (back_) addChildAt(back_, 0);
}

void BaseButton::addTopChildren() {
    if (outline_) addChild(outline_);
    // Added after the outline so that the lock image lies above it.
    if (lockImage_) addChild(lockImage_);
}

void BaseButton::dispose() {
    own_.clear();
    // Disposing during a press would otherwise leave the stage with handlers that capture this
    // button.
    releaseWatch_.remove();
    releaseOnStage_.remove();
    clickHandle_ = rt::Value();
    stopRepeat();
    if (back_) {
        back_->setFilters({});
        utils::ObjectUtils::disposeObject(rt::Value(rt::ObjectPtr(back_)));
        back_.reset();
    }
    if (outline_) utils::ObjectUtils::removeFromParent(outline_.get());
    setHitArea(nullptr);
    outline_.reset();
    if (lockImage_) utils::ObjectUtils::disposeObject(rt::Value(rt::ObjectPtr(lockImage_)));
    lockImage_.reset();
    frameFilter_.clear();
    startTimer_.reset();
    stepTimer_.reset();
    Component::dispose();
}

VORNA_DEFINE_CLASS(BaseButton, "com.brelwick.ui.controls.BaseButton") {
    cls.constructor<>()
        .accessor("width", &BaseButton::widthValue, &BaseButton::setWidthValue)
        .accessor("height", &BaseButton::heightValue, &BaseButton::setHeightValue)
        .accessor("backStyle", &BaseButton::backStyle, &BaseButton::setBackStyle)
        .accessor("backgoundRotation", &BaseButton::backgoundRotation, &BaseButton::setBackgoundRotation)
        .accessor("filterString", &BaseButton::filterString, &BaseButton::setFilterString)
        .accessor("pressEnable", &BaseButton::pressEnable, &BaseButton::setPressEnable)
        .accessor("transparentEnable", &BaseButton::transparentEnable, &BaseButton::setTransparentEnable)
        .accessor("autoSizeAble", &BaseButton::autoSizeAble, &BaseButton::setAutoSizeAble)
        .accessor("enable", &BaseButton::enable, &BaseButton::setEnable)
        .variable("enableMouseAble", &BaseButton::enableMouseAble)
        .variable("supportTipsWhenGray", &BaseButton::supportTipsWhenGray)
        .variable("displacement", &BaseButton::displacement)
        .accessor("lockStyle", &BaseButton::lockStyle, &BaseButton::setLockStyle)
        .accessor("lock", &BaseButton::lock, &BaseButton::setLock)
        .variable("delayClick", &BaseButton::delayClick)
        .variable("delayClickTime", &BaseButton::delayClickTime)
        .variable("autoHideTip", &BaseButton::autoHideTip)
        .method("setFrame", &BaseButton::setFrame)
        .method("setClickHandle", &BaseButton::setClickHandle)
        .method("removeClickHandle", &BaseButton::removeClickHandle);
}

} // namespace ui

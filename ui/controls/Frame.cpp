/*
 * Builds a window from a background, a content sprite, a title, a drag area and a close button,
 * and reports what the user does with it as events. Setters store a value and record a key; the
 * draw that follows applies the recorded keys in onProppertiesUpdate and then stacks the parts in
 * addChildren. Close clicks, Enter and Escape end in onResponse, which sends a FrameEvent and
 * leaves the closing to its listeners. A drag starts in the move area and is watched on the stage
 * until the button is released or the pointer leaves. The open count taken on reaching the stage
 * is given back by dispose.
 */
#include "ui/controls/Frame.h"

#include "events/ComponentEvent.h"
#include "events/FrameEvent.h"
#include "runtime/display/input_events.h"
#include "runtime/display/stage.h"
#include "toplevel/StageReferance.h"
#include "ui/ComponentFactory.h"
#include "ui/text/FilterFrameText.h"
#include "utils/DisplayUtils.h"
#include "utils/ObjectUtils.h"

namespace ui {

rt::Value Frame::closeSoundFunc;
rt::Value Frame::submitSoundFunc;

namespace {
// An unset or non-function value plays nothing, so both sound hooks may be left empty.
void playSound(const rt::Value& fn) {
    if (fn.isFunction()) fn.call();
}
// Takes the pointer by reference so that the caller's own member is emptied too and cannot go on
// holding a disposed display.
void disposeDisplay(rt::DisplayObjectPtr& d) {
    if (d) utils::ObjectUtils::disposeObject(rt::Value(rt::ObjectPtr(d)));
    d.reset();
}
} // namespace

Frame::Frame() {
    content_ = std::make_shared<rt::Sprite>();
    moveArea_ = std::make_shared<rt::Sprite>();
    press_ = addEventListener(rt::MouseEvent::MOUSE_DOWN, [this](rt::Event& e) {
        // A press anywhere on the frame gives the keyboard to what was pressed.
        if (rt::Stage* s = stage())
            if (auto* target = dynamic_cast<rt::InteractiveObject*>(e.target()))
                s->setFocus(std::static_pointer_cast<rt::InteractiveObject>(target->sharedSelf()));
    });
    // Counted once however often the frame is added again; leaving the stage does not lower the
    // count, only dispose does. The frame takes the keyboard unless an input field already has it,
    // so typing is not interrupted by a window that opens.
    attach_ = addEventListener(rt::Event::ADDED_TO_STAGE, [this](rt::Event& e) {
        if (e.target() != this || counted_) return;
        counted_ = true;
        ++openCount_;
        rt::Stage* s = stage();
        auto focus = s ? s->focus() : nullptr;
        auto* text = dynamic_cast<FilterFrameText*>(focus.get());
        if (s && !(text && text->type() == "input")) s->setFocus(self<rt::InteractiveObject>());
    });
    // Inside a constructor this runs Frame's own version. Background, title and close button are
    // still empty, so only the content and the move area are added.
    addChildren();
}

// A count behind a yes-or-no setter: two calls with true need two with false. From 2, false gives
// 1; at 0 it stays 0.
void Frame::setHasOpenFrame(bool on) {
    openCount_ = on ? openCount_ + 1 : std::max(0, openCount_ - 1);
}

void Frame::setBackStyle(std::string style) {
    backStyle_ = std::move(style);
    setBackgound(instance::ComponentFactory::Instance().creat(backStyle_).as<rt::DisplayObject>());
}

// The frame owns its background and disposes the one it replaces. The identity test must come
// first, or setting the same display again would dispose it and then keep it.
void Frame::setBackgound(rt::DisplayObjectPtr display) {
    if (display == back_) return;
    disposeDisplay(back_);
    back_ = std::move(display);
    onPropertiesChanged("backgound");
}

void Frame::setClosestyle(std::string style) {
    closeStyle_ = std::move(style);
    setCloseButton(instance::ComponentFactory::Instance().creat(closeStyle_).as<BaseButton>());
}

// The click listener is taken off before the old button is disposed. The new button gets its own
// listener in the update that the recorded key brings about.
void Frame::setCloseButton(std::shared_ptr<BaseButton> button) {
    if (button == close_) return;
    closeClick_.remove();
    if (close_) close_->dispose();
    close_ = std::move(button);
    onPropertiesChanged("closeButton");
}

void Frame::setCloseInnerRectString(std::string text) {
    // Parsing has to come before the move on the next line, which leaves the text unspecified.
    closeRect_ = geom::InnerRectangle::parse(text);
    closeRectText_ = std::move(text);
    onPropertiesChanged("closeInnerRect");
}

void Frame::setCloseButtonEnable(bool on) {
    if (on == closeEnable_) return;
    closeEnable_ = on;
    onPropertiesChanged("P_closeButton_Enable");
}

void Frame::setContainerX(double v) {
    if (v == containerX_) return;
    containerX_ = v;
    onPropertiesChanged("containerX");
}

void Frame::setContainerY(double v) {
    if (v == containerY_) return;
    containerY_ = v;
    onPropertiesChanged("containerY");
}

void Frame::setMoveEnable(bool on) {
    if (on == moveEnable_) return;
    moveEnable_ = on;
    onPropertiesChanged("moveEnable");
}

void Frame::setMoveInnerRectString(std::string text) {
    moveRect_ = geom::InnerRectangle::parse(text);
    moveRectText_ = std::move(text);
    onPropertiesChanged("moveInnerRect");
}

void Frame::setTitleStyle(std::string style) {
    titleStyle_ = std::move(style);
    setTitle(instance::ComponentFactory::Instance().creat(titleStyle_).as<rt::DisplayObject>());
}

void Frame::setTitle(rt::DisplayObjectPtr title) {
    if (title == title_) return;
    disposeDisplay(title_);
    title_ = std::move(title);
    onPropertiesChanged("title");
}

void Frame::setTitleText(std::string text) {
    if (text == titleText_) return;
    titleText_ = std::move(text);
    onPropertiesChanged("titleText");
}

void Frame::setTitleOuterRectPosString(std::string text) {
    titlePos_ = geom::OuterRectPos::parse(text);
    titleRectText_ = std::move(text);
    onPropertiesChanged("titleOuterRectPos");
}

void Frame::setEscEnable(bool on) {
    if (on == escEnable_) return;
    escEnable_ = on;
    onPropertiesChanged("escEnable");
}

void Frame::setEnterEnable(bool on) {
    if (on == enterEnable_) return;
    enterEnable_ = on;
    onPropertiesChanged("enterEnable");
}

void Frame::onProppertiesUpdate() {
    Component::onProppertiesUpdate();
    const bool sized = changed(P_width) || changed(P_height);
    auto placeClose = [this] {
        if (close_ && closeRect_) utils::DisplayUtils::layoutDisplayWithInnerRect(*close_, closeRect_.get(), width_, height_);
    };
    // The size is set by name so that the display's own size rule applies. The close button is
    // placed from the frame's size, so it has to follow here as well.
    if ((sized || changed("backgound")) && back_) {
        back_->set("width", width_);
        back_->set("height", height_);
        placeClose();
    }
    if ((sized || changed("moveInnerRect")) && moveRect_) {
        // Fractions are cut off, not rounded: a width of 300.7 is laid out as 300.
        rt::Rectangle r = moveRect_->getInnerRect(int(width_), int(height_));
        moveArea_->graphics().clear();
        // Zero alpha keeps the area invisible; it is drawn to give the presses that start a drag
        // something to land on. Clearing first removes the rectangle of the previous size.
        moveArea_->graphics().beginFill(0, 0);
        moveArea_->graphics().drawRect(r.x, r.y, r.width, r.height);
        moveArea_->graphics().endFill();
    }
    if (changed("closeButton") && close_)
        closeClick_ = close_->addEventListener(rt::MouseEvent::CLICK, [this](rt::Event&) {
            playSound(closeSoundFunc);
            onResponse(events::FrameEvent::CLOSE_CLICK);
        });
    if (changed("closeButton") || changed("closeInnerRect")) placeClose();
    if (changed("containerX") || changed("containerY")) {
        content_->setX(containerX_);
        content_->setY(containerY_);
    }
    // The text goes in before the position is worked out, because getPos uses the title's width
    // and height, which can change with the text.
    if ((changed("titleOuterRectPos") || changed("titleText") || sized) && title_) {
        title_->set("text", titleText_);
        if (titlePos_) {
            rt::Point p = titlePos_->getPos(title_->width(), title_->height(), width_, height_);
            title_->set("x", p.x);
            title_->set("y", p.y);
        }
    }
    // The old listener goes first, so switching on and off repeatedly leaves at most one press
    // listener.
    if (changed("moveEnable")) {
        movePress_.remove();
        if (moveEnable_)
            movePress_ = moveArea_->addEventListener(rt::MouseEvent::MOUSE_DOWN, [this](rt::Event&) { startDrag(); });
    }
    if (changed("P_closeButton_Enable") && close_) close_->setEnable(closeEnable_);
    // One key listener serves both keys and stays while either is enabled; onKey checks which one
    // applies. This runs on every update, so the test of keys_ prevents a second listener.
    if (escEnable_ || enterEnable_) {
        if (!keys_) keys_ = addEventListener(rt::KeyboardEvent::KEY_DOWN, [this](rt::Event& e) { onKey(e); });
    } else {
        keys_.remove();
    }
}

// The order is the stacking order, bottom to top. The move area lies over the title, so the title
// can be dragged, and the close button lies over the move area, so it still gets its clicks. Each
// draw adds the parts again, which restores this order after a part has been replaced.
void Frame::addChildren() {
    if (back_) addChild(back_);
    addChild(content_);
    if (title_) addChild(title_);
    addChild(moveArea_);
    if (close_) addChild(close_);
}

// True for the frame itself or anything within it. Without a stage or a focus the answer is false,
// so a detached frame ignores keys.
bool Frame::focusInside() const {
    rt::Stage* s = stage();
    auto focus = s ? s->focus() : nullptr;
    return focus && (focus.get() == this || contains(focus.get()));
}

// Several frames may listen at once; the focus test lets only a frame holding the keyboard answer.
// The cast relies on this being registered for KEY_DOWN alone.
void Frame::onKey(rt::Event& e) {
    if (!toplevel::StageReferance::keyBoardEnable || !focusInside()) return;
    auto& key = static_cast<rt::KeyboardEvent&>(e);
    if (key.keyCode == rt::keys::ENTER && enterEnable_) {
        playSound(submitSoundFunc);
        auto* field = dynamic_cast<rt::TextField*>(stage()->focus().get());
        // In a multi-line input field Enter belongs to the text: no event is sent and the key
        // travels on.
        if (field && field->type() == "input" && field->multiline()) return;
        onResponse(events::FrameEvent::ENTER_CLICK);
        // Stops the key here, so listeners further along do not answer the same press.
        e.stopImmediatePropagation();
    } else if (key.keyCode == rt::keys::ESCAPE && escEnable_) {
        playSound(closeSoundFunc);
        onResponse(events::FrameEvent::ESC_CLICK);
        e.stopImmediatePropagation();
    }
}

void Frame::onResponse(int code, bool flag) {
    dispatchEvent(std::make_shared<events::FrameEvent>(code, flag));
}

void Frame::startDrag() {
    rt::Stage* s = stage();
    if (!s) return;
    // The qualified name is needed: a plain startDrag would call this method again.
    Sprite::startDrag(false);
    auto onMove = [this] {
        // The pointer is turned into stage coordinates. Once it is outside, the drag ends at once,
        // since a release out there might not be reported.
        rt::PointF p = localToGlobal({mouseX(), mouseY()});
        if (!utils::DisplayUtils::isInTheStage({p.x, p.y})) endDrag();
    };
    // Watched on the whole stage: in the capture phase, and at the bare stage itself.
    dragUp_ = s->addEventListener(rt::MouseEvent::MOUSE_UP, [this](rt::Event&) { endDrag(); }, true);
    // A capture listener does not run when the stage itself is the target, so this one covers that
    // case. The target test keeps it from running a second time for events that bubble up from
    // children.
    dragUpOnStage_ = s->addEventListener(rt::MouseEvent::MOUSE_UP, [this, s](rt::Event& e) {
        if (e.target() == s) endDrag();
    });
    dragMove_ = s->addEventListener(rt::MouseEvent::MOUSE_MOVE, [onMove](rt::Event&) { onMove(); }, true);
    dragMoveOnStage_ = s->addEventListener(rt::MouseEvent::MOUSE_MOVE, [onMove, s](rt::Event& e) {
        if (e.target() == s) onMove();
    });
}

void Frame::endDrag() {
    // Without a running drag nothing happens, so FRAME_MOVE_COMPLETE is sent once per drag even if
    // several watches ask for the end. The watches are dropped before the event, so listeners find
    // the drag already over.
    if (!dragUp_ && !dragMove_) return;
    dropDragWatch();
    stopDrag();
    dispatchEvent(std::make_shared<events::ComponentEvent>(events::ComponentEvent::FRAME_MOVE_COMPLETE));
}

void Frame::dropDragWatch() {
    dragUp_.remove();
    dragUpOnStage_.remove();
    dragMove_.remove();
    dragMoveOnStage_.remove();
}

// The focus is released first, while the frame is still on the stage and focusInside can find it.
// A drag cut short here stops without FRAME_MOVE_COMPLETE, which is why endDrag is not used.
void Frame::dispose() {
    if (rt::Stage* s = stage(); s && focusInside()) s->setFocus(nullptr);
    if (dragUp_ || dragMove_) stopDrag();
    dropDragWatch();
    keys_.remove();
    press_.remove();
    attach_.remove();
    movePress_.remove();
    if (counted_) {
        counted_ = false;
        setHasOpenFrame(false);
    }
    disposeDisplay(back_);
    closeClick_.remove();
    if (close_) close_->dispose();
    close_.reset();
    disposeDisplay(title_);
    // With disposeChildren off the content's children are left alone. Content and move area are
    // taken out of the frame before Component::dispose, which disposes whatever children the frame
    // still has.
    if (disposeChildren) utils::ObjectUtils::disposeAllChildren(content_.get());
    utils::ObjectUtils::removeFromParent(content_.get());
    utils::ObjectUtils::removeFromParent(moveArea_.get());
    Component::dispose();
}

VORNA_DEFINE_CLASS(Frame, "com.brelwick.ui.controls.Frame") {
    cls.constructor<>()
        .accessor("backStyle", &Frame::backStyle, &Frame::setBackStyle)
        .accessor("closestyle", &Frame::closestyle, &Frame::setClosestyle)
        .accessor("closeInnerRectString", &Frame::closeInnerRectString, &Frame::setCloseInnerRectString)
        .accessor("closeButtonEnable", &Frame::closeButtonEnable, &Frame::setCloseButtonEnable)
        .accessor("containerX", &Frame::containerX, &Frame::setContainerX)
        .accessor("containerY", &Frame::containerY, &Frame::setContainerY)
        .variable("disposeChildren", &Frame::disposeChildren)
        .accessor("moveEnable", &Frame::moveEnable, &Frame::setMoveEnable)
        .accessor("moveInnerRectString", &Frame::moveInnerRectString, &Frame::setMoveInnerRectString)
        .accessor("titleStyle", &Frame::titleStyle, &Frame::setTitleStyle)
        .accessor("titleText", &Frame::titleText, &Frame::setTitleText)
        .accessor("titleOuterRectPosString", &Frame::titleOuterRectPosString, &Frame::setTitleOuterRectPosString)
        .accessor("escEnable", &Frame::escEnable, &Frame::setEscEnable)
        .accessor("enterEnable", &Frame::enterEnable, &Frame::setEnterEnable)
        .variable("frameType", &Frame::frameType)
        .method("onResponse", &Frame::onResponse);
}

} // namespace ui

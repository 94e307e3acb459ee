/*
 * Puts a text field, and in IconButton also an icon, on top of the background that BaseButton
 * manages. Most setters store a value and report it by name; layout waits for onProppertiesUpdate,
 * where the base class goes first, then the text, then the icon. Setting autoCenter or an icon
 * offset moves the icon at once instead. The button owns both displays: a replaced one is
 * disposed, and dispose releases them before the base class cleans up.
 */
#include "ui/controls/AbstractTextButton.h"

#include "runtime/display/bitmap.h"
#include "runtime/util/numbers.h"
#include "ui/ComponentFactory.h"
#include "utils/DisplayUtils.h"
#include "utils/ObjectUtils.h"

namespace ui {

namespace {
void disposeDisplay(rt::DisplayObjectPtr& d) {
    if (d) utils::ObjectUtils::disposeObject(rt::Value(rt::ObjectPtr(d)));
    d.reset();
}
rt::DisplayObjectPtr made(const std::string& style) {
    return style.empty() ? nullptr : instance::ComponentFactory::Instance().creat(style).as<rt::DisplayObject>();
}
} // namespace

AbstractTextButton::AbstractTextButton() = default;

void AbstractTextButton::setText(std::string t) {
    if (t == text_) return;
    text_ = std::move(t);
    onPropertiesChanged("text");
}

void AbstractTextButton::setTextStyle(std::string style) {
    textStyle_ = std::move(style);
    setTextField(made(textStyle_));
}

void AbstractTextButton::setTextField(rt::DisplayObjectPtr field) {
    // Without this test, setting the current field again would dispose the very display that is to
    // be kept.
    if (field == textField_) return;
    disposeDisplay(textField_);
    textField_ = std::move(field);
    onPropertiesChanged("textField");
}

void AbstractTextButton::setBackgoundInnerRectString(std::string text) {
    backRect_ = geom::InnerRectangle::parse(text);
    backRectText_ = std::move(text);
    onPropertiesChanged("backOuterRect");
}

void AbstractTextButton::setFrame(int frame) {
    BaseButton::setFrame(frame);
    if (textFrameChange && textField_) utils::DisplayUtils::setFrame(*textField_, frame);
}

void AbstractTextButton::onProppertiesUpdate() {
    BaseButton::onProppertiesUpdate();
    if (textField_) {
        // The text goes in before the field is measured, because an automatic size follows from
        // the width and height of the new text.
        textField_->set(enableHtml ? "htmlText" : "text", text_);
        rt::Rectangle r = backRect_->getInnerRect(rt::clampToInt(textField_->get("width").toNumber()),
                                                  rt::clampToInt(textField_->get("height").toNumber()));
        if (autoSizeAble()) width_ = r.width, height_ = r.height;
        textField_->set("x", backRect_->para1);
        textField_->set("y", backRect_->para3);
    }
    // BaseButton's update runs before the text is measured, so the background gets its final size
    // here.
    if (backgound()) {
        backgound()->set("width", width_);
        backgound()->set("height", height_);
    }
}

void AbstractTextButton::addChildren() {
    BaseButton::addChildren();
    if (textField_) addChild(textField_);
}

void AbstractTextButton::dispose() {
    disposeDisplay(textField_);
    BaseButton::dispose();
}

void IconButton::setIcon(rt::DisplayObjectPtr icon) {
    if (icon == icon_) return;
    disposeDisplay(icon_);
    icon_ = std::move(icon);
    onPropertiesChanged("icon");
}

void IconButton::setIconStyle(std::string style) {
    iconStyle_ = std::move(style);
    setIcon(made(iconStyle_));
}

void IconButton::setIconInnerRectString(std::string text) {
    iconRect_ = geom::InnerRectangle::parse(text);
    iconRectText_ = std::move(text);
    onPropertiesChanged("iconInnerRect");
}

void IconButton::setAutoCenter(bool on) {
    autoCenter_ = on;
    placeIcon();
}

void IconButton::setOffSetX(double v) {
    offX_ = v;
    placeIcon();
}

void IconButton::setOffSetY(double v) {
    offY_ = v;
    placeIcon();
}

void IconButton::setFrame(int frame) {
    AbstractTextButton::setFrame(frame);
    if (iconFrameChange && icon_) utils::DisplayUtils::setFrame(*icon_, frame);
}

// Places the icon in one of two ways: centred on the background, or laid out in the inner
// rectangle. Auto-centre does not fall back to the rectangle: without a sized background, or with
// an icon that is not a Bitmap, the icon stays where it is. The offsets count in the centred mode
// only.
void IconButton::placeIcon() {
    if (autoCenter_) {
        auto back = backgound();
        if (!back || !icon_ || !dynamic_cast<rt::Bitmap*>(icon_.get())) return;
        const double bw = back->width(), bh = back->height();
        if (bw <= 0 || bh <= 0) return;
        // Scale is reset first because width() and height() include it. A 100 by 40 background, a
        // 30 by 20 icon and offsets 5 and 0 put the icon at x = 35 + 5 = 40 and y = 10.
        icon_->setScaleX(1);
        icon_->setScaleY(1);
        back->setX(0);
        back->setY(0);
        icon_->setX((bw - icon_->width()) / 2 + offX_);
        icon_->setY((bh - icon_->height()) / 2 + offY_);
    } else if (icon_ && iconRect_) {
        utils::DisplayUtils::layoutDisplayWithInnerRect(*icon_, iconRect_.get(), width_, height_);
    }
}

void IconButton::onProppertiesUpdate() {
    // Runs first so that width_ and height_ hold the size measured from the text when the icon is
    // laid out in them.
    AbstractTextButton::onProppertiesUpdate();
    if (changed(P_width) || changed(P_height) || changed("iconInnerRect") || changed("icon")) placeIcon();
}

void IconButton::addChildren() {
    AbstractTextButton::addChildren();
    if (icon_) addChild(icon_);
}

void IconButton::dispose() {
    disposeDisplay(icon_);
    AbstractTextButton::dispose();
}

// Accessors go through the setters and so can report a change; enableHtml and textFrameChange are
// plain members, and a new value shows only at a later update or frame change.
VORNA_DEFINE_CLASS(AbstractTextButton, "com.brelwick.ui.controls.AbstractTextButton") {
    cls.constructor<>()
        .accessor("text", &AbstractTextButton::text, &AbstractTextButton::setText)
        .accessor("textStyle", &AbstractTextButton::textStyle, &AbstractTextButton::setTextStyle)
        .variable("enableHtml", &AbstractTextButton::enableHtml)
        .variable("textFrameChange", &AbstractTextButton::textFrameChange)
        .accessor("backgoundInnerRectString", &AbstractTextButton::backgoundInnerRectString,
                  &AbstractTextButton::setBackgoundInnerRectString);
}

VORNA_DEFINE_CLASS(IconButton, "com.brelwick.ui.controls.IconButton") {
    cls.constructor<>()
        .accessor("iconStyle", &IconButton::iconStyle, &IconButton::setIconStyle)
        .accessor("iconInnerRectString", &IconButton::iconInnerRectString, &IconButton::setIconInnerRectString)
        .variable("iconFrameChange", &IconButton::iconFrameChange)
        .accessor("autoCenter", &IconButton::autoCenter, &IconButton::setAutoCenter)
        .accessor("offSetX", &IconButton::offSetX, &IconButton::setOffSetX)
        .accessor("offSetY", &IconButton::offSetY, &IconButton::setOffSetY);
}

} // namespace ui

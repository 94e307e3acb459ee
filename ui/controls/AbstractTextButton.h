/*
 * Declares the text button and the icon button built on it. Both keep the style and rectangle
 * strings beside the objects made from them, so the getters return exactly what was set.
 */
#pragma once
// A button with a text display above its background; auto-sized, it is as large as its
// text plus the margins of its background rectangle.
#include "geom/InnerRectangle.h"
#include "ui/controls/BaseButton.h"

#include <string>

namespace ui {

class AbstractTextButton : public BaseButton {
    VORNA_OBJECT(AbstractTextButton, BaseButton)
public:
    AbstractTextButton();

    std::string text() const { return text_; }
    void setText(std::string t);
    std::string textStyle() const { return textStyle_; }
    void setTextStyle(std::string style);
    // Setting a field passes ownership to the button, which disposes it on replacement or in
    // dispose.
    const rt::DisplayObjectPtr& textField() const { return textField_; }
    void setTextField(rt::DisplayObjectPtr field);
    // Read when the text is written during an update; changing it alone does not start one.
    bool enableHtml = false;
    bool textFrameChange = true;
    std::string backgoundInnerRectString() const { return backRectText_; }
    void setBackgoundInnerRectString(std::string text);
    void setFrame(int frame) override;
    void dispose() override;

protected:
    void onProppertiesUpdate() override;
    void addChildren() override;

private:
    std::string text_, textStyle_, backRectText_;
    rt::DisplayObjectPtr textField_;
    // No margins: the rectangle 0, 0, 0, 0 grown outward.
    geom::InnerRectanglePtr backRect_ = std::make_shared<geom::InnerRectangle>(0, 0, 0, 0, -1);
};

// Adds an icon that is either centred on the background or laid out in a rectangle.
class IconButton : public AbstractTextButton {
    VORNA_OBJECT(IconButton, AbstractTextButton)
public:
    const rt::DisplayObjectPtr& icon() const { return icon_; }
    void setIcon(rt::DisplayObjectPtr icon);
    std::string iconStyle() const { return iconStyle_; }
    void setIconStyle(std::string style);
    std::string iconInnerRectString() const { return iconRectText_; }
    void setIconInnerRectString(std::string text);
    // When false, the icon ignores the frame changes of the button.
    bool iconFrameChange = true;
    bool autoCenter() const { return autoCenter_; }
    void setAutoCenter(bool on);
    double offSetX() const { return offX_; }
    void setOffSetX(double v);
    double offSetY() const { return offY_; }
    void setOffSetY(double v);
    void setFrame(int frame) override;
    void dispose() override;

protected:
    void onProppertiesUpdate() override;
    void addChildren() override;

private:
    void placeIcon();
    rt::DisplayObjectPtr icon_;
    std::string iconStyle_, iconRectText_;
    // Null until a rectangle string is set; until then an icon that is not centred is left in
    // place.
    geom::InnerRectanglePtr iconRect_;
    bool autoCenter_ = true;
    // Added to the centred position only.
    double offX_ = 0, offY_ = 0;
};

} // namespace ui

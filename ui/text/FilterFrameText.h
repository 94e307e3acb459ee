#pragma once
// A text field with a text format and a filter list per frame; it grows to its text once
// and can cut an overlong text with "...".
#include "runtime/display/filters.h"
#include "runtime/text/text_field.h"
#include "utils/Disposeable.h"
#include "utils/IFramed.h"

#include <string>
#include <vector>

namespace ui {

class FilterFrameText : public rt::TextField, public Disposeable, public IFramed {
    VORNA_OBJECT(FilterFrameText, rt::TextField)
public:
    // The cut point of an overlong text: this far left of the right edge, this far below the top.
    static constexpr double CUT_FROM_RIGHT = 22;
    static constexpr double CUT_BELOW_TOP = 5;
    // Room added when the field grows to its text.
    static constexpr double GROW_MARGIN = 8;

    FilterFrameText();

    std::string stylename;
    int id = -1;
    std::string idfilterString() const { return filterString_; }
    void setFilterString(std::string text);
    void setFrameFilters(std::vector<std::vector<rt::FilterPtr>> frames);
    std::string textFormatStyle() const { return textFormatStyle_; }
    void setTextFormatStyle(std::string names);
    void setFrame(int frame) override;
    int currentFrame() const { return frame_; }
    int totalFrame() const { return int(formats_.size()); }

    std::string text() const { return rt::TextField::text(); }
    void setText(std::string t);
    void setWidth(double w);
    void setHeight(double h);
    double width() const { return rt::TextField::width(); }
    double height() const { return rt::TextField::height(); }
    void setType(std::string t);
    std::string type() const { return rt::TextField::type(); }
    bool isAutoFitLength = false;
    bool autoDisplay = true;

    void setFocus();
    void removeFromParent(bool dispose = false);
    void dispose() override;

private:
    void applyFrame();

    int frame_ = 1;
    std::string filterString_;
    std::vector<std::vector<rt::FilterPtr>> frameFilters_;
    std::string textFormatStyle_;
    std::vector<rt::TextFormatPtr> formats_;
    double givenWidth_ = 0, givenHeight_ = 0;
    bool grownWidth_ = false, grownHeight_ = false;
};

} // namespace ui

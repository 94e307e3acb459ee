/*
 * Implements a text field whose filters and text format change with a frame number, and which can
 * cut or widen itself to suit its text. Two comma-separated strings are resolved through the
 * component factory into one list of filters and one of formats, and applyFrame puts the entries
 * of the current frame on the field. Setting either string goes back to frame 1. setText does the
 * fitting, so size, type and the two fitting flags should be set before the text.
 */
#include "ui/text/FilterFrameText.h"

#include "runtime/display/stage.h"
#include "runtime/util/text.h"
#include "ui/ComponentFactory.h"
#include "utils/ArgumentList.h"
#include "utils/ObjectUtils.h"

namespace ui {

FilterFrameText::FilterFrameText() {
    rt::TextField::setAutoSize("left");
    setMouseEnabled(false);
}

// The same string again returns early and so keeps the current frame, while a new one starts over
// at frame 1.
void FilterFrameText::setFilterString(std::string text) {
    if (text == filterString_) return;
    filterString_ = std::move(text);
    setFrameFilters(instance::ComponentFactory::Instance().creatFrameFilters(filterString_));
}

void FilterFrameText::setFrameFilters(std::vector<std::vector<rt::FilterPtr>> frames) {
    frameFilters_ = std::move(frames);
    setFrame(1);
}

// "t.Small,t.Big" puts t.Small on frame 1 and t.Big on frame 2.
void FilterFrameText::setTextFormatStyle(std::string names) {
    if (names == textFormatStyle_) return;
    textFormatStyle_ = std::move(names);
    formats_.clear();
    auto& model = instance::ComponentFactory::Instance().model();
    // A name without a set keeps its frame, empty, so later formats stay on their frames.
    for (const std::string& name : utils::parasArgs(textFormatStyle_))
        formats_.push_back(model.getSet(name).as<rt::TextFormat>());
    setFrame(1);
}

// The number is stored unchecked. Beyond both lists it changes nothing on the field.
void FilterFrameText::setFrame(int frame) {
    frame_ = frame;
    applyFrame();
}

void FilterFrameText::applyFrame() {
    // The lists are read at n - 1, so frame 0 would wrap round to a huge index.
    if (frame_ < 1) return;
    const size_t n = size_t(frame_);
    // Filters and formats are checked apart, since the lists may differ in length. What a frame
    // lacks stays as it is.
    if (frameFilters_.size() >= n) setFilters(frameFilters_[n - 1]);
    if (formats_.size() >= n && formats_[n - 1]) {
        setTextFormat(*formats_[n - 1]);
        setDefaultTextFormat(formats_[n - 1]);
    }
}

void FilterFrameText::setText(std::string t) {
    // Compares with the text on show, so after a cut the full original counts as new and is fitted
    // again.
    if (t == text()) return;
    rt::TextField::setText(t);
    // The cut comes before the growth below, which then measures the shortened text.
    if (isAutoFitLength && textWidth() > width()) {
        int cut = getCharIndexAtPoint(width() - CUT_FROM_RIGHT, CUT_BELOW_TOP);
        // Cutting by code points keeps a multi-byte character whole.
        std::string kept = cut > 0 ? rt::substrCodePoints(t, 0, size_t(cut)) : std::string();
        rt::TextField::setText(kept + "...");
    }
    if ((givenWidth_ > 0 || givenHeight_ > 0) && wordWrap()) rt::TextField::setWidth(givenWidth_);
    // Each axis grows at most once. The base setters are called directly so that givenWidth_ and
    // givenHeight_ keep what the caller asked for.
    if (autoDisplay && type() != "input") {
        if (!grownWidth_ && !wordWrap() && !multiline() && textWidth() > width()) {
            rt::TextField::setWidth(textWidth() + GROW_MARGIN);
            grownWidth_ = true;
        }
        if (!grownHeight_ && textHeight() > height()) {
            rt::TextField::setHeight(textHeight() + GROW_MARGIN);
            grownHeight_ = true;
        }
    }
    applyFrame();
}

void FilterFrameText::setWidth(double w) {
    givenWidth_ = w;
    rt::TextField::setWidth(w);
}

void FilterFrameText::setHeight(double h) {
    givenHeight_ = h;
    rt::TextField::setHeight(h);
}

void FilterFrameText::setType(std::string t) {
    rt::TextField::setType(t);
    // Only "input" touches the mouse; another type set later leaves it enabled.
    if (t == "input") setMouseEnabled(true);
}

void FilterFrameText::setFocus() {
    if (rt::Stage* s = stage()) s->setFocus(self<rt::InteractiveObject>());
}

void FilterFrameText::removeFromParent(bool disposeToo) {
    utils::ObjectUtils::removeFromParent(this);
    if (disposeToo) dispose();
}

// The id stays set, so a lookup by it finds nothing afterwards.
void FilterFrameText::dispose() {
    formats_.clear();
    frameFilters_.clear();
    utils::ObjectUtils::removeFromParent(this);
    instance::ComponentFactory::Instance().removeComponent(id);
}

// Text, size and type are bound to this class's setters, so that writes by name also record the
// given size and fit the text.
VORNA_DEFINE_CLASS(FilterFrameText, "com.brelwick.ui.text.FilterFrameText") {
    cls.implements(Disposeable::NAME)
        .constructor<>()
        .variable("stylename", &FilterFrameText::stylename)
        .variable("id", &FilterFrameText::id)
        .variable("isAutoFitLength", &FilterFrameText::isAutoFitLength)
        .variable("autoDisplay", &FilterFrameText::autoDisplay)
        .accessor("filterString", &FilterFrameText::idfilterString, &FilterFrameText::setFilterString)
        .accessor("idfilterString", &FilterFrameText::idfilterString)
        .accessor("textFormatStyle", &FilterFrameText::textFormatStyle, &FilterFrameText::setTextFormatStyle)
        .accessor("totalFrame", &FilterFrameText::totalFrame)
        .accessor("text", &FilterFrameText::text, &FilterFrameText::setText)
        .accessor("width", &FilterFrameText::width, &FilterFrameText::setWidth)
        .accessor("height", &FilterFrameText::height, &FilterFrameText::setHeight)
        .accessor("type", &FilterFrameText::type, &FilterFrameText::setType)
        .method("setFrame", &FilterFrameText::setFrame)
        .method("setFocus", &FilterFrameText::setFocus)
        .method("removeFromParent", &FilterFrameText::removeFromParent)
        .method("dispose", &FilterFrameText::dispose);
}

} // namespace ui

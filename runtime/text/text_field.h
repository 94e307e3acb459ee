#pragma once
// A text field: a display object showing one text engine's text, with the classic
// 2-pixel gutter, auto size, scrolling, selection and, for type "input", a caret
// and typing (restrict, maxChars, "textInput" before and "change" after each edit).
#include "runtime/display/interactive_object.h"
#include "runtime/text/restrict.h"
#include "runtime/text/text_engine.h"

#include <optional>

namespace rt {

class TextField : public InteractiveObject {
    VORNA_OBJECT(TextField, InteractiveObject)
public:
    TextField();
    static std::shared_ptr<TextField> create() { return std::make_shared<TextField>(); }

    // Content.
    std::string text() const { return engine_.text(); }
    void setText(std::string t);
    std::string htmlText() const { return engine_.html(); }
    void setHtmlText(std::string html);
    void appendText(std::string t);
    void replaceText(int begin, int end, std::string t);
    void replaceSelectedText(std::string t);
    int length() const { return int(engine_.length()); }
    uint32_t textColor() const { return engine_.defaultFormat().color; }
    void setTextColor(uint32_t c);

    // Formats. A range of -1 means the whole text; an end of -1 one character.
    TextFormatPtr defaultTextFormat() const { return TextFormat::from(engine_.defaultFormat()); }
    void setDefaultTextFormat(TextFormatPtr f);
    void setTextFormat(const TextFormat& f, int begin = -1, int end = -1);
    TextFormatPtr getTextFormat(int begin = -1, int end = -1) const;

    // Layout flags.
    std::string autoSize() const { return autoSize_; }
    void setAutoSize(std::string mode);
    bool wordWrap() const { return engine_.wordWrap(); }
    void setWordWrap(bool on);
    bool multiline() const { return multiline_; }
    void setMultiline(bool on) { multiline_ = on; }
    bool selectable() const { return selectable_; }
    void setSelectable(bool on);
    std::string type() const { return input_ ? "input" : "dynamic"; }
    void setType(std::string t);
    bool displayAsPassword() const { return engine_.password(); }
    void setDisplayAsPassword(bool on);
    Value restrict() const { return restrictText_ ? Value(*restrictText_) : Value(nullptr); }
    void setRestrict(Value v);
    int maxChars() const { return maxChars_; }
    void setMaxChars(int n) { maxChars_ = std::max(0, n); }
    bool embedFonts() const { return embedFonts_; }
    void setEmbedFonts(bool on) { embedFonts_ = on; }
    std::string antiAliasType() const { return antiAliasType_; }
    void setAntiAliasType(std::string t) { antiAliasType_ = std::move(t); }
    bool background() const { return background_; }
    void setBackground(bool on);
    uint32_t backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(uint32_t c);
    bool border() const { return border_; }
    void setBorder(bool on);
    uint32_t borderColor() const { return borderColor_; }
    void setBorderColor(uint32_t c);

    // The field's own size (gutter included). Unlike other display objects a text
    // field resizes its box instead of scaling.
    double width() const { return DisplayObject::width(); }
    void setWidth(double w);
    double height() const { return DisplayObject::height(); }
    void setHeight(double h);
    double fieldWidth() const { return width_; }
    double fieldHeight() const { return height_; }

    // Measures.
    double textWidth() const { return engine_.textWidth(); }
    double textHeight() const { return engine_.textHeight(); }
    int numLines() const { return engine_.numLines(); }
    text::LineMetrics getLineMetrics(int line) const { return engine_.lineMetrics(line); }
    std::string getLineText(int line) const { return engine_.lineText(line); }
    int getLineOffset(int line) const { return int(engine_.lineOffset(line)); }
    int getLineLength(int line) const { return int(engine_.lineLength(line)); }
    int getLineIndexOfChar(int index) const;
    int getLineIndexAtPoint(double x, double y) const { return engine_.lineIndexAtPoint(x, y); }
    int getCharIndexAtPoint(double x, double y) const { return engine_.charIndexAtPoint(x, y); }
    std::optional<RectF> getCharBoundaries(int index) const;

    // Scrolling.
    int scrollV() const { return engine_.scrollV(); }
    void setScrollV(int line);
    int maxScrollV() const { return engine_.maxScrollV(); }
    int bottomScrollV() const { return engine_.bottomScrollV(); }
    int scrollH() const { return int(engine_.scrollH()); }
    void setScrollH(int px);
    int maxScrollH() const { return int(engine_.maxScrollH()); }
    // Shows the last line (what a log view does after each append).
    void scrollToLastLine() { setScrollV(maxScrollV()); }

    // Caret and selection (code point indices).
    int caretIndex() const { return int(caret_); }
    int selectionBeginIndex() const { return int(std::min(anchor_, caret_)); }
    int selectionEndIndex() const { return int(std::max(anchor_, caret_)); }
    void setSelection(int begin, int end);
    bool focused() const { return focused_; }

    // The engine, for tools that measure text the same way.
    text::TextEngine& engine() const { return engine_; }

    // Display-tree hooks.
    void renderContent(RenderContext& ctx) const override;
    RectF contentBounds(bool includeStrokes) const override;
    bool takesFocusOnPress() const override { return input_ || selectable_; }
    std::string cursor() const override { return input_ || selectable_ ? "ibeam" : "arrow"; }
    void keyDownDefault(KeyboardEvent& e) override;
    void textInput(const std::string& utf8) override;
    void focusChanged(bool focused) override;

private:
    // After any change: auto size, keep the caret in range, redraw.
    void contentChanged();
    void applyAutoSize();
    void redraw();
    void moveCaret(size_t index, bool extend);
    void scrollCaretIntoView();
    // Replaces the selection with typed text; false when nothing changed.
    bool editSelection(const std::string& utf8);
    void dispatchChange();
    void onMouseDown(Event& e);
    void onMouseMove(Event& e);

    Value setTextFormatValue(Args args);
    Value getTextFormatValue(Args args);
    Value charBoundariesValue(int index) const;
    Value lineMetricsValue(int line) const;
    TextFormatPtr defaultTextFormatValue() const { return defaultTextFormat(); }

    mutable text::TextEngine engine_;
    double width_ = 100;
    double height_ = 100;
    std::string autoSize_ = "none";
    bool multiline_ = false;
    bool selectable_ = true;
    bool input_ = false;
    std::optional<std::string> restrictText_;
    text::Restrict restrict_;
    int maxChars_ = 0;
    bool embedFonts_ = false;
    std::string antiAliasType_ = "normal";
    bool background_ = false;
    uint32_t backgroundColor_ = 0xFFFFFF;
    bool border_ = false;
    uint32_t borderColor_ = 0x000000;
    size_t anchor_ = 0;
    size_t caret_ = 0;
    bool focused_ = false;
    bool selecting_ = false;
};
using TextFieldPtr = std::shared_ptr<TextField>;

} // namespace rt

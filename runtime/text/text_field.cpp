/*
 * Makes an interactive display object of a text engine: engine_ holds the text, its formats and
 * its layout, while the field holds the box size, the selection and the input rules. Setters that
 * change text, formats or wrapping end in contentChanged(), which brings anchor_ and caret_ back
 * into range, fits the box and asks for a redraw. Typed text passes from textInput() through the
 * filters and a cancellable event to editSelection(), while arrow keys and the pointer go through
 * moveCaret(). renderContent() paints background, text and border from that state, and the last
 * part registers the members under their names.
 */
#include "runtime/text/text_field.h"

#include "runtime/display/geom_values.h"
#include "runtime/display/input_events.h"
#include "runtime/util/text.h"

#include <pango/pangocairo.h>

#include <cmath>

namespace rt {

namespace {
constexpr unsigned kHome = 36, kEnd = 35;

void setRgb(cairo_t* cr, uint32_t c, double alpha) {
    cairo_set_source_rgba(cr, ((c >> 16) & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, (c & 0xFF) / 255.0,
                          alpha);
}
} // namespace

TextField::TextField() {
    // The engine starts with a size of its own, so the field's size is passed on before the first
    // layout.
    engine_.setSize(width_, height_);
    // The field listens to its own pointer events for caret placement and selection.
    addEventListener(MouseEvent::MOUSE_DOWN, [this](Event& e) { onMouseDown(e); });
    addEventListener(MouseEvent::MOUSE_MOVE, [this](Event& e) { onMouseMove(e); });
    addEventListener(MouseEvent::MOUSE_UP, [this](Event&) { selecting_ = false; });
}

// --- content ---

void TextField::setText(std::string t) {
    engine_.setText(t);
    contentChanged();
}

void TextField::setHtmlText(std::string html) {
    engine_.setHtml(html);
    contentChanged();
}

void TextField::appendText(std::string t) {
    engine_.append(t);
    contentChanged();
}

// Only a negative or reversed range is refused; an end past the text is cut back by the engine.
void TextField::replaceText(int begin, int end, std::string t) {
    if (begin < 0 || end < begin)
        throw RangeError("The supplied index is out of bounds.", errnum::ArgumentOutOfRange);
    engine_.replace(size_t(begin), size_t(end), t);
    contentChanged();
}

void TextField::replaceSelectedText(std::string t) {
    size_t b = size_t(selectionBeginIndex()), e = size_t(selectionEndIndex());
    engine_.replace(b, e, t);
    anchor_ = caret_ = b + codePointCount(t);
    contentChanged();
}

// The colour goes into the default format, for text to come, and onto all present text, whose
// other attributes stay.
void TextField::setTextColor(uint32_t c) {
    CharFormat d = engine_.defaultFormat();
    d.color = c;
    engine_.setDefaultFormat(d);
    TextFormat f;
    f.color = c;
    engine_.setFormat(f, 0, engine_.length());
    contentChanged();
}

// Text already there keeps its format. Attributes that f leaves unset keep their former default.
void TextField::setDefaultTextFormat(TextFormatPtr f) {
    if (!f) throw TypeError("Parameter format must be non-null.", errnum::NullArgument);
    CharFormat d = engine_.defaultFormat();
    f->applyTo(d);
    engine_.setDefaultFormat(d);
    contentChanged();
}

// A negative begin means the whole text, whatever end is, and a begin alone means one character.
// With 5 characters, (2, -1) formats [2,3), while (5, -1) asks for [5,6) and throws.
void TextField::setTextFormat(const TextFormat& f, int begin, int end) {
    size_t n = engine_.length();
    size_t b = 0, e = n;
    if (begin >= 0) {
        b = size_t(begin);
        e = end >= 0 ? size_t(end) : b + 1;
    }
    if (b > n || e > n || e < b)
        throw RangeError("The supplied index is out of bounds.", errnum::ArgumentOutOfRange);
    engine_.setFormat(f, b, e);
    contentChanged();
}

// Reads its range by the same rules as setTextFormat(), so a begin equal to the length without an
// end throws here too.
TextFormatPtr TextField::getTextFormat(int begin, int end) const {
    size_t n = engine_.length();
    size_t b = 0, e = n;
    if (begin >= 0) {
        b = size_t(begin);
        e = end >= 0 ? size_t(end) : b + 1;
    }
    if (b > n || e > n || e < b)
        throw RangeError("The supplied index is out of bounds.", errnum::ArgumentOutOfRange);
    return engine_.format(b, e);
}

// --- flags ---

void TextField::setAutoSize(std::string mode) {
    if (mode != "none" && mode != "left" && mode != "center" && mode != "right")
        throw ArgumentError("Parameter autoSize must be one of the accepted values.", 2008);
    // Going back to "none" keeps the size of the last fit, as applyAutoSize() then returns at
    // once.
    autoSize_ = std::move(mode);
    contentChanged();
}

void TextField::setWordWrap(bool on) {
    engine_.setWordWrap(on);
    contentChanged();
}

void TextField::setSelectable(bool on) {
    selectable_ = on;
    // A field that can be neither selected nor typed in must not keep a selection, so it collapses
    // onto the caret.
    if (!on && !input_) anchor_ = caret_;
    redraw();
}

void TextField::setType(std::string t) {
    if (t != "input" && t != "dynamic")
        throw ArgumentError("Parameter type must be one of the accepted values.", 2008);
    input_ = t == "input";
    redraw();
}

void TextField::setDisplayAsPassword(bool on) {
    engine_.setPassword(on);
    contentChanged();
}

// A nullish value removes the filter, while an empty string is a pattern that refuses every typed
// character. textInput() applies the filter; text already in the field is not checked again.
void TextField::setRestrict(Value v) {
    if (v.isNullish()) {
        restrictText_.reset();
        restrict_ = text::Restrict();
        return;
    }
    restrictText_ = v.toString();
    restrict_ = text::Restrict(*restrictText_);
}

void TextField::setBackground(bool on) {
    background_ = on;
    redraw();
}
void TextField::setBackgroundColor(uint32_t c) {
    backgroundColor_ = c & 0xFFFFFF;
    redraw();
}
void TextField::setBorder(bool on) {
    border_ = on;
    redraw();
}
void TextField::setBorderColor(uint32_t c) {
    borderColor_ = c & 0xFFFFFF;
    redraw();
}

void TextField::setWidth(double w) {
    // Without this test std::max(0.0, NaN) would give 0 and collapse the field.
    if (std::isnan(w)) return;
    width_ = std::max(0.0, w);
    engine_.setSize(width_, height_);
    redraw();
}

void TextField::setHeight(double h) {
    if (std::isnan(h)) return;
    height_ = std::max(0.0, h);
    engine_.setSize(width_, height_);
    redraw();
}

// --- measures, scrolling, selection ---

int TextField::getLineIndexOfChar(int index) const {
    // A negative index would turn into a huge size_t, so it is answered before the conversion.
    if (index < 0) return -1;
    return engine_.lineIndexOfChar(size_t(index));
}

std::optional<RectF> TextField::getCharBoundaries(int index) const {
    if (index < 0) return std::nullopt;
    auto r = engine_.charBoundaries(size_t(index));
    if (!r) return std::nullopt;
    return RectF{r->x, r->y, r->width, r->height};
}

// Applies both limits before storing; the engine stores with the lower limit alone and applies the
// upper one when read.
void TextField::setScrollV(int line) {
    engine_.setScrollV(std::clamp(line, 1, engine_.maxScrollV()));
    redraw();
}

void TextField::setScrollH(int px) {
    engine_.setScrollH(std::clamp(double(px), 0.0, engine_.maxScrollH()));
    redraw();
}

// begin becomes the end that stays and end the one that moves, so begin may be the greater; the
// caret then stands at the front of the selection.
void TextField::setSelection(int begin, int end) {
    size_t n = engine_.length();
    anchor_ = size_t(std::clamp(begin, 0, int(n)));
    caret_ = size_t(std::clamp(end, 0, int(n)));
    redraw();
}

// --- change handling ---

void TextField::contentChanged() {
    size_t n = engine_.length();
    anchor_ = std::min(anchor_, n);
    caret_ = std::min(caret_, n);
    applyAutoSize();
    redraw();
}

// Fits the box to the text plus a gutter on each side. With word wrap the width is an input to the
// layout, so only the height follows the text.
void TextField::applyAutoSize() {
    if (autoSize_ == "none") return;
    double oldW = width_;
    if (!engine_.wordWrap()) {
        double w = engine_.textWidth() + 2 * text::kGutter;
        // Left keeps the left edge, right the right edge, centre the middle.
        double shift = 0;
        // Going from 100 to 60 wide shifts a centred field by 20 and a right-aligned one by 40.
        if (autoSize_ == "center")
            shift = (oldW - w) / 2;
        else if (autoSize_ == "right")
            shift = oldW - w;
        width_ = w;
        // The shift is in the field's own units and x in the parent's, hence the factor scaleX().
        if (shift != 0) setX(x() + shift * scaleX());
    }
    height_ = engine_.textHeight() + 2 * text::kGutter;
    engine_.setSize(width_, height_);
}

void TextField::redraw() {
    invalidateContent();
}

void TextField::dispatchChange() {
    dispatchEvent(std::make_shared<Event>(Event::CHANGE, true, false));
}

// anchor_ is the end that stays and caret_ the end that moves. Extending leaves the anchor alone;
// otherwise both meet and the selection is gone.
void TextField::moveCaret(size_t index, bool extend) {
    caret_ = std::min(index, engine_.length());
    if (!extend) anchor_ = caret_;
    scrollCaretIntoView();
    redraw();
}

void TextField::scrollCaretIntoView() {
    int line = engine_.lineIndexOfChar(caret_ > 0 ? caret_ - 1 : 0);
    // No character index can name an empty line after a final separator, so a caret at the end of
    // the text takes the last line.
    if (caret_ >= engine_.length()) line = engine_.numLines() - 1;
    if (line < 0) line = 0;
    int v = engine_.scrollV();
    if (line + 1 < v)
        engine_.setScrollV(line + 1);
    else if (line + 1 > engine_.bottomScrollV())
        engine_.setScrollV(v + (line + 1 - engine_.bottomScrollV()));
    if (!engine_.wordWrap()) {
        Rectangle c = engine_.caretRect(caret_);
        // c.x already includes the scroll. In a field 100 wide the limit is 98, so a caret at 110
        // adds 12 to the scroll.
        double inner = width_ - text::kGutter;
        if (c.x > inner)
            engine_.setScrollH(engine_.scrollH() + (c.x - inner));
        else if (c.x < text::kGutter)
            engine_.setScrollH(std::max(0.0, engine_.scrollH() - (text::kGutter - c.x)));
    }
}

// Replaces the selection, or inserts at the caret when there is none; an empty string deletes. It
// returns false when there is nothing to do, so that callers send no CHANGE for it; sending the
// event is left to them.
bool TextField::editSelection(const std::string& utf8) {
    size_t b = size_t(selectionBeginIndex()), e = size_t(selectionEndIndex());
    if (utf8.empty() && b == e) return false;
    engine_.replace(b, e, utf8);
    anchor_ = caret_ = b + codePointCount(utf8);
    contentChanged();
    scrollCaretIntoView();
    return true;
}

// --- input ---

void TextField::textInput(const std::string& utf8) {
    if (!input_) return;
    std::string typed;
    for (char32_t cp : decodeUtf8(utf8)) {
        if (cp < 0x20 && !(cp == U'\r' && multiline_)) continue; // control keys arrive as key events
        if (cp == 0x7F) continue;
        char32_t f = restrictText_ ? restrict_.filter(cp) : cp;
        if (f) appendUtf8(typed, f);
    }
    if (maxChars_ > 0) {
        // Selected characters are about to be replaced and so do not count: with a limit of 10, a
        // length of 9 and 3 selected, 6 stay and 4 may come in.
        size_t kept = engine_.length() - size_t(selectionEndIndex() - selectionBeginIndex());
        // The text can already exceed the limit, for example when set by code; the comparison
        // keeps the unsigned subtraction from wrapping.
        size_t room = size_t(maxChars_) > kept ? size_t(maxChars_) - kept : 0;
        typed = substrCodePoints(typed, 0, room);
    }
    if (typed.empty()) return;
    auto ev = std::make_shared<TextEvent>(TextEvent::TEXT_INPUT, true, true, typed);
    // A cancelled event stops the edit before the text is touched.
    if (!dispatchEvent(ev)) return;
    if (editSelection(typed)) dispatchChange();
}

// Navigation works in a selectable field as well, while editing comes after the test of input_.
// The navigation cases return, so the code below the switch sees only other keys.
void TextField::keyDownDefault(KeyboardEvent& e) {
    if (!input_ && !selectable_) return;
    size_t n = engine_.length();
    bool shift = e.shiftKey;
    size_t b = size_t(selectionBeginIndex()), end = size_t(selectionEndIndex());
    switch (e.keyCode) {
    case keys::LEFT:
        // Without shift a selection collapses to its edge and the caret goes no further: with
        // [2,5) selected, left gives 2 and right gives 5.
        if (!shift && b != end)
            moveCaret(b, false);
        else
            moveCaret(caret_ > 0 ? caret_ - 1 : 0, shift);
        return;
    case keys::RIGHT:
        if (!shift && b != end)
            moveCaret(end, false);
        else
            moveCaret(std::min(caret_ + 1, n), shift);
        return;
    case kHome: {
        // A caret at the end stands on no character, so the last one is asked for its line. Empty
        // text gives -1 and sends the caret to 0.
        int line = engine_.lineIndexOfChar(caret_ < n ? caret_ : (n ? n - 1 : 0));
        moveCaret(line < 0 ? 0 : engine_.lineOffset(line), shift);
        return;
    }
    case kEnd: {
        int line = engine_.lineIndexOfChar(caret_ < n ? caret_ : (n ? n - 1 : 0));
        if (line < 0) {
            moveCaret(n, shift);
            return;
        }
        size_t to = engine_.lineOffset(line) + engine_.lineLength(line);
        // The length includes the separator; without this step the caret would land at the start
        // of the next line.
        if (to > 0 && to <= n && engine_.charAt(to - 1) == U'\r') --to;
        moveCaret(to, shift);
        return;
    }
    case keys::UP:
    case keys::DOWN: {
        Rectangle c = engine_.caretRect(caret_);
        // Aims at the middle of the neighbouring line: for a caret 20 high at y 42, up aims at 32
        // and down at 72 when the lines are equally tall.
        double y = e.keyCode == keys::UP ? c.y - c.height / 2 : c.y + c.height * 1.5;
        if (y < 0 && e.keyCode == keys::UP) {
            moveCaret(0, shift);
            return;
        }
        moveCaret(engine_.caretIndexAtPoint(c.x, y), shift);
        return;
    }
    default:
        break;
    }
    // Sets both indices directly instead of through moveCaret(), so selecting everything leaves
    // the scroll where it is.
    if (e.ctrlKey && (e.keyCode == 'A' || e.charCode == 'a')) {
        anchor_ = 0;
        caret_ = n;
        redraw();
        return;
    }
    if (!input_) return;
    if (e.keyCode == keys::BACKSPACE) {
        // With nothing selected, the character before the caret is selected first, so both cases
        // share one deletion. At position 0 the selection stays empty and editSelection() reports
        // no change.
        if (b == end && b > 0) anchor_ = b - 1;
        if (editSelection("")) dispatchChange();
    } else if (e.keyCode == keys::DELETE_KEY) {
        // The same for the character after the caret; at the end of the text there is none to
        // select.
        if (b == end && end < n) caret_ = end + 1, anchor_ = b;
        if (editSelection("")) dispatchChange();
    } else if (e.keyCode == keys::ENTER && multiline_) {
        // Enter goes the way of typed text, so the restriction, the length limit and the
        // TEXT_INPUT event apply to it too.
        textInput("\r");
    }
}

void TextField::focusChanged(bool focused) {
    focused_ = focused;
    redraw();
}

void TextField::onMouseDown(Event& e) {
    if (!selectable_ && !input_) return;
    auto* me = dynamic_cast<MouseEvent*>(&e);
    if (!me) return;
    selecting_ = true;
    // Shift keeps the old anchor, so a shift-click extends the selection instead of starting a new
    // one.
    moveCaret(engine_.caretIndexAtPoint(me->localX, me->localY), me->shiftKey);
}

void TextField::onMouseMove(Event& e) {
    if (!selecting_) return;
    auto* me = dynamic_cast<MouseEvent*>(&e);
    // The button may be released where the field hears no MOUSE_UP; the next move without a button
    // then ends the drag.
    if (!me || !me->buttonDown) {
        selecting_ = false;
        return;
    }
    moveCaret(engine_.caretIndexAtPoint(me->localX, me->localY), true);
}

// --- drawing ---

RectF TextField::contentBounds(bool) const {
    return {0, 0, width_, height_};
}

void TextField::renderContent(RenderContext& ctx) const {
    cairo_t* cr = ctx.cr;
    if (ctx.alpha <= 0) return;
    cairo_save(cr);
    if (background_) {
        setRgb(cr, backgroundColor_, ctx.alpha);
        cairo_rectangle(cr, 0, 0, width_, height_);
        cairo_fill(cr);
    }
    text::TextEngine::DrawOptions o;
    o.showSelection = focused_ && (selectable_ || input_);
    o.selectionBegin = size_t(selectionBeginIndex());
    o.selectionEnd = size_t(selectionEndIndex());
    // The caret and a selection exclude each other: it shows only while both indices meet, in a
    // focused input field.
    o.showCaret = focused_ && input_ && anchor_ == caret_;
    o.caretIndex = caret_;
    bool group = ctx.alpha < 1;
    // The engine paints in opaque colours, so a translucent field is drawn into a group and
    // blended once. Blending each part would let the normal glyphs show through the selection
    // band.
    if (group) cairo_push_group(cr);
    // Text colours come from the formats; the group carries the object's alpha.
    engine_.draw(cr, o);
    if (group) {
        cairo_pop_group_to_source(cr);
        cairo_paint_with_alpha(cr, ctx.alpha);
    }
    if (border_) {
        setRgb(cr, borderColor_, ctx.alpha);
        cairo_set_line_width(cr, 1);
        // A stroke is centred on its path, so the half-pixel inset keeps it inside the box: at
        // width 100 the path runs from 0.5 to 99.5 and the paint from 0 to 100.
        cairo_rectangle(cr, 0.5, 0.5, std::max(0.0, width_ - 1), std::max(0.0, height_ - 1));
        cairo_stroke(cr);
    }
    cairo_restore(cr);
}

// --- reflection ---

Value TextField::setTextFormatValue(Args args) {
    auto f = args.size() > 0 ? args[0].as<TextFormat>() : nullptr;
    if (!f) throw TypeError("Parameter format must be non-null.", errnum::NullArgument);
    // A missing or undefined argument becomes -1, which setTextFormat() reads as not given.
    int begin = args.size() > 1 && !args[1].isUndefined() ? args[1].toInt() : -1;
    int end = args.size() > 2 && !args[2].isUndefined() ? args[2].toInt() : -1;
    setTextFormat(*f, begin, end);
    return Value();
}

Value TextField::getTextFormatValue(Args args) {
    int begin = args.size() > 0 && !args[0].isUndefined() ? args[0].toInt() : -1;
    int end = args.size() > 1 && !args[1].isUndefined() ? args[1].toInt() : -1;
    return Value(getTextFormat(begin, end));
}

Value TextField::charBoundariesValue(int index) const {
    auto r = getCharBoundaries(index);
    // An index without a box gives null, which callers can tell from an empty rectangle.
    return r ? rectToValue(*r) : Value(nullptr);
}

Value TextField::lineMetricsValue(int line) const {
    text::LineMetrics m = getLineMetrics(line);
    Value v = Value::map();
    v.set("x", m.x);
    v.set("width", m.width);
    v.set("height", m.height);
    v.set("ascent", m.ascent);
    v.set("descent", m.descent);
    v.set("leading", m.leading);
    return v;
}

VORNA_DEFINE_CLASS(TextField, "vorna.text.TextField") {
    // Members such as textWidth and length are registered with a getter alone, as they follow from
    // the text.
    cls.constructor<>()
        .accessor("text", &TextField::text, &TextField::setText)
        .accessor("htmlText", &TextField::htmlText, &TextField::setHtmlText)
        .accessor("textColor", &TextField::textColor, &TextField::setTextColor)
        .accessor("defaultTextFormat", &TextField::defaultTextFormatValue, &TextField::setDefaultTextFormat)
        .methodWithArgs("setTextFormat", &TextField::setTextFormatValue)
        .methodWithArgs("getTextFormat", &TextField::getTextFormatValue)
        .accessor("autoSize", &TextField::autoSize, &TextField::setAutoSize)
        .accessor("wordWrap", &TextField::wordWrap, &TextField::setWordWrap)
        .accessor("multiline", &TextField::multiline, &TextField::setMultiline)
        .accessor("selectable", &TextField::selectable, &TextField::setSelectable)
        .accessor("type", &TextField::type, &TextField::setType)
        .accessor("restrict", &TextField::restrict, &TextField::setRestrict)
        .accessor("maxChars", &TextField::maxChars, &TextField::setMaxChars)
        .accessor("displayAsPassword", &TextField::displayAsPassword, &TextField::setDisplayAsPassword)
        .accessor("embedFonts", &TextField::embedFonts, &TextField::setEmbedFonts)
        .accessor("antiAliasType", &TextField::antiAliasType, &TextField::setAntiAliasType)
        .accessor("width", &TextField::width, &TextField::setWidth)
        .accessor("height", &TextField::height, &TextField::setHeight)
        .accessor("textWidth", &TextField::textWidth)
        .accessor("textHeight", &TextField::textHeight)
        .accessor("numLines", &TextField::numLines)
        .accessor("length", &TextField::length)
        .accessor("scrollV", &TextField::scrollV, &TextField::setScrollV)
        .accessor("maxScrollV", &TextField::maxScrollV)
        .accessor("bottomScrollV", &TextField::bottomScrollV)
        .accessor("scrollH", &TextField::scrollH, &TextField::setScrollH)
        .accessor("maxScrollH", &TextField::maxScrollH)
        .method("getCharIndexAtPoint", &TextField::getCharIndexAtPoint)
        .method("getLineIndexOfChar", &TextField::getLineIndexOfChar)
        .method("getLineIndexAtPoint", &TextField::getLineIndexAtPoint)
        .method("getCharBoundaries", &TextField::charBoundariesValue)
        .method("getLineMetrics", &TextField::lineMetricsValue)
        .method("getLineText", &TextField::getLineText)
        .method("getLineOffset", &TextField::getLineOffset)
        .method("getLineLength", &TextField::getLineLength)
        .accessor("caretIndex", &TextField::caretIndex)
        .method("setSelection", &TextField::setSelection)
        .accessor("selectionBeginIndex", &TextField::selectionBeginIndex)
        .accessor("selectionEndIndex", &TextField::selectionEndIndex)
        .method("appendText", &TextField::appendText)
        .method("replaceText", &TextField::replaceText)
        .method("replaceSelectedText", &TextField::replaceSelectedText)
        .accessor("background", &TextField::background, &TextField::setBackground)
        .accessor("backgroundColor", &TextField::backgroundColor, &TextField::setBackgroundColor)
        .accessor("border", &TextField::border, &TextField::setBorder)
        .accessor("borderColor", &TextField::borderColor, &TextField::setBorderColor);
}

} // namespace rt

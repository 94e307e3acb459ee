/*
 * Converts loosely typed script values into a partial text format and moves that format to and
 * from resolved run formats. Writes pass through the small conversion helpers, which turn a value
 * into an optional, and reads turn an empty optional back into null. The constructor goes through
 * the same setters, so positional arguments and later property writes follow the same rules. The
 * three functions that deal with a CharFormat list the attributes by hand, so a new attribute must
 * be added to each of them as well as to the accessor table.
 */
#include "runtime/text/text_format.h"

#include "runtime/util/text.h"

#include <cmath>

namespace rt {

// Left shares the final return, which also catches a value outside the enum, so the result is
// never null.
const char* alignName(TextAlign a) {
    switch (a) {
    case TextAlign::Center:
        return "center";
    case TextAlign::Right:
        return "right";
    case TextAlign::Justify:
        return "justify";
    case TextAlign::Left:
        break;
    }
    return "left";
}

// Case is ignored and the spelling "centre" is accepted too, so "Centre" parses to Center and
// reads back through alignName as "center".
std::optional<TextAlign> parseAlign(std::string_view name) {
    const std::string lowered = toLower(name);
    auto eq = [&](std::string_view w) { return lowered == w; };
    if (eq("left")) return TextAlign::Left;
    if (eq("center") || eq("centre")) return TextAlign::Center;
    if (eq("right")) return TextAlign::Right;
    if (eq("justify")) return TextAlign::Justify;
    return std::nullopt;
}

namespace {

// Styles hand every argument over as text; the empty text means "not given".
bool absent(const Value& v) {
    // Null and undefined are tested first; after that only an empty text counts as absent, so the
    // number 0 and the flag false remain real values.
    if (v.isNullish()) return true;
    const std::string* t = v.text();
    return t && t->empty();
}

// Unlike the other converters this keeps an empty text as a set value. Callers that want empty to
// mean absent must test for it first, as setFont does.
std::optional<std::string> textOf(const Value& v) {
    if (v.isNullish()) return std::nullopt;
    return v.toString();
}

// A value that does not convert to a number becomes absent instead of storing NaN, which would
// never compare equal in intersectWith. No range is enforced: negative numbers pass through.
std::optional<double> numberOf(const Value& v) {
    if (absent(v)) return std::nullopt;
    double d = v.toNumber();
    if (std::isnan(d)) return std::nullopt;
    return d;
}

// The "#" form must be handled before the numeric conversion. "#FF8000" skips the first character
// and is read in base 16 as 0xFF8000, which is 16744448. With no hex digits after the "#", strtoul
// yields 0, so the color is set to black and not left absent.
std::optional<uint32_t> colorOf(const Value& v) {
    if (absent(v)) return std::nullopt;
    if (const std::string* t = v.text()) {
        // "#RRGGBB" as HTML writes it, besides the script number forms.
        if (!t->empty() && (*t)[0] == '#') return uint32_t(std::strtoul(t->c_str() + 1, nullptr, 16));
    }
    double d = v.toNumber();
    if (std::isnan(d)) return std::nullopt;
    return Value(d).toUInt();
}

// Text is compared literally: only "false" and "0" give false, so "no" and even "False" count as
// true. Values of other types use the ordinary boolean conversion.
std::optional<bool> flagOf(const Value& v) {
    if (absent(v)) return std::nullopt;
    if (const std::string* t = v.text()) {
        if (*t == "false" || *t == "0") return false;
        return true;
    }
    return v.toBool();
}

// Color and align bypass this helper, since one is handed over as an unsigned number and the other
// as its name.
template <typename T> Value out(const std::optional<T>& o) {
    if (!o) return Value(nullptr);
    return Value(*o);
}

} // namespace

// Missing trailing arguments become undefined and so leave their attributes absent. An unknown
// align name makes setAlign throw, and construction fails with it. Letter spacing and kerning have
// no position here and start absent.
TextFormat::TextFormat(Args args) {
    auto at = [&](size_t i) { return i < args.size() ? args[i] : Value(); };
    setFont(at(0));
    setSize(at(1));
    setColor(at(2));
    setBold(at(3));
    setItalic(at(4));
    setUnderline(at(5));
    setUrl(at(6));
    setTarget(at(7));
    setAlign(at(8));
    setLeftMargin(at(9));
    setRightMargin(at(10));
    setIndent(at(11));
    setLeading(at(12));
}

// The result has no absent attribute, so applying it overwrites the whole target format. It is
// also the natural starting point for intersectWith, which can only remove attributes.
std::shared_ptr<TextFormat> TextFormat::from(const CharFormat& f) {
    auto t = create();
    t->font = f.font;
    t->size = f.size;
    t->color = f.color;
    t->bold = f.bold;
    t->italic = f.italic;
    t->underline = f.underline;
    t->url = f.url;
    t->target = f.target;
    t->align = f.align;
    t->leftMargin = f.leftMargin;
    t->rightMargin = f.rightMargin;
    t->indent = f.indent;
    t->leading = f.leading;
    t->letterSpacing = f.letterSpacing;
    t->kerning = f.kerning;
    return t;
}

// Absent attributes leave the target as it was. With only size 14 and bold false set, a red bold
// run becomes size 14 and not bold but stays red: a set false is written, since the test is on
// presence and not on the value.
void TextFormat::applyTo(CharFormat& f) const {
    if (font) f.font = *font;
    if (size) f.size = *size;
    if (color) f.color = *color;
    if (bold) f.bold = *bold;
    if (italic) f.italic = *italic;
    if (underline) f.underline = *underline;
    if (url) f.url = *url;
    if (target) f.target = *target;
    if (align) f.align = *align;
    if (leftMargin) f.leftMargin = *leftMargin;
    if (rightMargin) f.rightMargin = *rightMargin;
    if (indent) f.indent = *indent;
    if (leading) f.leading = *leading;
    if (letterSpacing) f.letterSpacing = *letterSpacing;
    if (kerning) f.kerning = *kerning;
}

// Start from one run's format and call this for the other runs in the range. If the sizes are 12,
// 14 and 12, the second run clears size and the third cannot bring it back, so the order of the
// runs does not affect what survives.
void TextFormat::intersectWith(const CharFormat& f) {
    auto keep = [](auto& opt, const auto& v) {
        // An attribute that is already absent is skipped, which also keeps the optional from being
        // dereferenced while empty.
        if (opt && !(*opt == v)) opt.reset();
    };
    keep(font, f.font);
    keep(size, f.size);
    keep(color, f.color);
    keep(bold, f.bold);
    keep(italic, f.italic);
    keep(underline, f.underline);
    keep(url, f.url);
    keep(target, f.target);
    keep(align, f.align);
    keep(leftMargin, f.leftMargin);
    keep(rightMargin, f.rightMargin);
    keep(indent, f.indent);
    keep(leading, f.leading);
    keep(letterSpacing, f.letterSpacing);
    keep(kerning, f.kerning);
}

Value TextFormat::getFont() const {
    return out(font);
}
// An empty font name counts as absent, so applying the format keeps the run's own font.
void TextFormat::setFont(Value v) {
    font = absent(v) ? std::nullopt : textOf(v);
}
Value TextFormat::getSize() const {
    return out(size);
}
void TextFormat::setSize(Value v) {
    size = numberOf(v);
}
Value TextFormat::getColor() const {
    return color ? Value(unsigned(*color)) : Value(nullptr);
}
void TextFormat::setColor(Value v) {
    color = colorOf(v);
}
Value TextFormat::getBold() const {
    return out(bold);
}
void TextFormat::setBold(Value v) {
    bold = flagOf(v);
}
Value TextFormat::getItalic() const {
    return out(italic);
}
void TextFormat::setItalic(Value v) {
    italic = flagOf(v);
}
Value TextFormat::getUnderline() const {
    return out(underline);
}
void TextFormat::setUnderline(Value v) {
    underline = flagOf(v);
}
Value TextFormat::getUrl() const {
    return out(url);
}
// An empty text is stored as a set url, so applying the format replaces a run's url with an empty
// one; null leaves the run's url alone. The target attribute works the same way.
void TextFormat::setUrl(Value v) {
    url = textOf(v);
}
Value TextFormat::getTarget() const {
    return out(target);
}
void TextFormat::setTarget(Value v) {
    target = textOf(v);
}
Value TextFormat::getAlign() const {
    return align ? Value(alignName(*align)) : Value(nullptr);
}
// Null, undefined and empty text clear the alignment. An unknown name throws before the
// assignment, so the previous alignment survives the error.
void TextFormat::setAlign(Value v) {
    if (absent(v)) {
        align.reset();
        return;
    }
    std::string s = v.toString();
    auto a = parseAlign(s);
    if (!a) throw ArgumentError("Parameter align must be one of the accepted values.", 2008);
    align = a;
}
Value TextFormat::getLeftMargin() const {
    return out(leftMargin);
}
void TextFormat::setLeftMargin(Value v) {
    leftMargin = numberOf(v);
}
Value TextFormat::getRightMargin() const {
    return out(rightMargin);
}
void TextFormat::setRightMargin(Value v) {
    rightMargin = numberOf(v);
}
Value TextFormat::getIndent() const {
    return out(indent);
}
void TextFormat::setIndent(Value v) {
    indent = numberOf(v);
}
Value TextFormat::getLeading() const {
    return out(leading);
}
void TextFormat::setLeading(Value v) {
    leading = numberOf(v);
}
Value TextFormat::getLetterSpacing() const {
    return out(letterSpacing);
}
void TextFormat::setLetterSpacing(Value v) {
    letterSpacing = numberOf(v);
}
Value TextFormat::getKerning() const {
    return out(kerning);
}
void TextFormat::setKerning(Value v) {
    kerning = flagOf(v);
}

// The thirteen constructor type names follow the positions the constructor reads, so the two lists
// must change together. Letter spacing and kerning are offered by name only.
VORNA_DEFINE_CLASS(TextFormat, "vorna.text.TextFormat") {
    cls.constructorWithArgs({"String", "Object", "Object", "Object", "Object", "Object", "String", "String",
                             "String", "Object", "Object", "Object", "Object"})
        .accessor("font", &TextFormat::getFont, &TextFormat::setFont)
        .accessor("size", &TextFormat::getSize, &TextFormat::setSize)
        .accessor("color", &TextFormat::getColor, &TextFormat::setColor)
        .accessor("bold", &TextFormat::getBold, &TextFormat::setBold)
        .accessor("italic", &TextFormat::getItalic, &TextFormat::setItalic)
        .accessor("underline", &TextFormat::getUnderline, &TextFormat::setUnderline)
        .accessor("url", &TextFormat::getUrl, &TextFormat::setUrl)
        .accessor("target", &TextFormat::getTarget, &TextFormat::setTarget)
        .accessor("align", &TextFormat::getAlign, &TextFormat::setAlign)
        .accessor("leftMargin", &TextFormat::getLeftMargin, &TextFormat::setLeftMargin)
        .accessor("rightMargin", &TextFormat::getRightMargin, &TextFormat::setRightMargin)
        .accessor("indent", &TextFormat::getIndent, &TextFormat::setIndent)
        .accessor("leading", &TextFormat::getLeading, &TextFormat::setLeading)
        .accessor("letterSpacing", &TextFormat::getLetterSpacing, &TextFormat::setLetterSpacing)
        .accessor("kerning", &TextFormat::getKerning, &TextFormat::setKerning);
}

// "none" is also the mode a new TextField starts with.
VORNA_DEFINE_CLASS(TextFieldAutoSize, "vorna.text.TextFieldAutoSize") {
    cls.staticMember("NONE", NONE)
        .staticMember("LEFT", LEFT)
        .staticMember("CENTER", CENTER)
        .staticMember("RIGHT", RIGHT);
}

// These strings are the same lowercase names alignName returns, so a value read from align can be
// compared with them directly.
VORNA_DEFINE_CLASS(TextFormatAlign, "vorna.text.TextFormatAlign") {
    cls.staticMember("LEFT", LEFT)
        .staticMember("CENTER", CENTER)
        .staticMember("RIGHT", RIGHT)
        .staticMember("JUSTIFY", JUSTIFY);
}

// The two strings match what TextField::type() returns.
VORNA_DEFINE_CLASS(TextFieldType, "vorna.text.TextFieldType") {
    cls.staticMember("DYNAMIC", DYNAMIC).staticMember("INPUT", INPUT);
}

} // namespace rt

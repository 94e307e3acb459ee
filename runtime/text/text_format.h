#pragma once
// Character and paragraph formats of text fields. A TextFormat is a partial format:
// each attribute is either set or absent (null when read by name), so applying one to
// a range changes only what it sets. CharFormat is the resolved form a run carries.
#include "runtime/core/class_builder.h"

#include <cstdint>
#include <optional>
#include <string>

namespace rt {

enum class TextAlign { Left, Center, Right, Justify };
const char* alignName(TextAlign a);
// Unknown names give nullopt.
std::optional<TextAlign> parseAlign(std::string_view name);

// A fully resolved format: what one run of characters is drawn with.
struct CharFormat {
    std::string font = "Times New Roman";
    double size = 12;
    uint32_t color = 0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    std::string url;
    std::string target;
    TextAlign align = TextAlign::Left;
    double leftMargin = 0;
    double rightMargin = 0;
    double indent = 0;
    double leading = 0;
    double letterSpacing = 0;
    bool kerning = false;
    bool operator==(const CharFormat&) const = default;
};

class TextFormat : public Object {
    VORNA_OBJECT(TextFormat, Object)
public:
    // Positional arguments in the classic order: font, size, color, bold, italic,
    // underline, url, target, align, leftMargin, rightMargin, indent, leading. Null,
    // undefined and the empty text leave an attribute absent.
    explicit TextFormat(Args args = {});
    static std::shared_ptr<TextFormat> create() { return std::make_shared<TextFormat>(); }
    // Every attribute set from a resolved format.
    static std::shared_ptr<TextFormat> from(const CharFormat& f);

    std::optional<std::string> font;
    std::optional<double> size;
    std::optional<uint32_t> color;
    std::optional<bool> bold;
    std::optional<bool> italic;
    std::optional<bool> underline;
    std::optional<std::string> url;
    std::optional<std::string> target;
    std::optional<TextAlign> align;
    std::optional<double> leftMargin;
    std::optional<double> rightMargin;
    std::optional<double> indent;
    std::optional<double> leading;
    std::optional<double> letterSpacing;
    std::optional<bool> kerning;

    // Writes the set attributes over `f`.
    void applyTo(CharFormat& f) const;
    // Keeps only the attributes on which this format and `f` agree (for range queries).
    void intersectWith(const CharFormat& f);

    // Reflected accessors: null when absent; writes convert leniently (text "14" is 14).
#define VORNA_TF_ACCESSOR(name, Name)                                                                        \
    Value get##Name() const;                                                                                 \
    void set##Name(Value v);
    VORNA_TF_ACCESSOR(font, Font)
    VORNA_TF_ACCESSOR(size, Size)
    VORNA_TF_ACCESSOR(color, Color)
    VORNA_TF_ACCESSOR(bold, Bold)
    VORNA_TF_ACCESSOR(italic, Italic)
    VORNA_TF_ACCESSOR(underline, Underline)
    VORNA_TF_ACCESSOR(url, Url)
    VORNA_TF_ACCESSOR(target, Target)
    VORNA_TF_ACCESSOR(align, Align)
    VORNA_TF_ACCESSOR(leftMargin, LeftMargin)
    VORNA_TF_ACCESSOR(rightMargin, RightMargin)
    VORNA_TF_ACCESSOR(indent, Indent)
    VORNA_TF_ACCESSOR(leading, Leading)
    VORNA_TF_ACCESSOR(letterSpacing, LetterSpacing)
    VORNA_TF_ACCESSOR(kerning, Kerning)
#undef VORNA_TF_ACCESSOR
};
using TextFormatPtr = std::shared_ptr<TextFormat>;

// Holders of the name constants, reached as static members.
class TextFieldAutoSize : public Object {
    VORNA_OBJECT(TextFieldAutoSize, Object)
public:
    static constexpr const char* NONE = "none";
    static constexpr const char* LEFT = "left";
    static constexpr const char* CENTER = "center";
    static constexpr const char* RIGHT = "right";
};

class TextFormatAlign : public Object {
    VORNA_OBJECT(TextFormatAlign, Object)
public:
    static constexpr const char* LEFT = "left";
    static constexpr const char* CENTER = "center";
    static constexpr const char* RIGHT = "right";
    static constexpr const char* JUSTIFY = "justify";
};

class TextFieldType : public Object {
    VORNA_OBJECT(TextFieldType, Object)
public:
    static constexpr const char* DYNAMIC = "dynamic";
    static constexpr const char* INPUT = "input";
};

} // namespace rt

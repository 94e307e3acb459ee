#pragma once
// The text of one field, its formats per range and its layout over Pango. Positions
// are code point indices; coordinates are the field's own, with the 2-pixel gutter on
// every side and the current scroll applied, as text-field queries report them.
// The layout is made lazily and kept until the text, a format, the wrap width or a
// layout flag changes.
#include "runtime/geom/rectangle.h"
#include "runtime/text/html.h"
#include "runtime/text/text_format.h"

#include <cairo.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rt::text {

inline constexpr double kGutter = 2;
// Text past this many code points is not laid out (an ellipsis stands for it): no
// screen shows more, and a field's cost must not grow with what a site sends it.
inline constexpr size_t kMaxLaidOutCodePoints = 16384;

struct LineMetrics {
    double x = 0; // left of the line's first character
    double width = 0;
    double height = 0; // ascent + descent + leading
    double ascent = 0;
    double descent = 0;
    double leading = 0;
};

class TextEngine {
public:
    TextEngine();
    ~TextEngine();
    TextEngine(const TextEngine&) = delete;
    TextEngine& operator=(const TextEngine&) = delete;

    // Content. Plain text takes the default format; "\n" and "\r\n" become "\r", the
    // line separator the field reports back.
    void setText(std::string_view utf8);
    void setHtml(std::string_view html);
    const std::string& text() const { return text_; }
    std::string html() const;
    size_t length() const { return length_; }
    // Replaces [begin, end) (clamped) with text in the default format.
    void replace(size_t begin, size_t end, std::string_view utf8);
    void append(std::string_view utf8) { replace(length_, length_, utf8); }
    std::string substring(size_t begin, size_t end) const;
    // The code point at an index, 0 past the end.
    char32_t charAt(size_t index) const;

    const CharFormat& defaultFormat() const { return default_; }
    void setDefaultFormat(const CharFormat& f);
    // Applies the set attributes of `f` to [begin, end) (clamped).
    void setFormat(const TextFormat& f, size_t begin, size_t end);
    // The attributes common to all of [begin, end); the default format for no text.
    TextFormatPtr format(size_t begin, size_t end) const;
    // The resolved format of one character (the default format past the end).
    const CharFormat& formatAt(size_t index) const;
    const std::vector<FormatRun>& runs() const { return runs_; }

    // Layout inputs. The size is the field's, gutter included.
    void setSize(double width, double height);
    double width() const { return width_; }
    double height() const { return height_; }
    void setWordWrap(bool on);
    bool wordWrap() const { return wordWrap_; }
    void setPassword(bool on);
    bool password() const { return password_; }

    // Measures of the laid-out text, gutter excluded.
    double textWidth();
    double textHeight();
    int numLines();
    LineMetrics lineMetrics(int line);
    size_t lineOffset(int line);
    size_t lineLength(int line);
    std::string lineText(int line);
    // -1 when out of range.
    int lineIndexOfChar(size_t index);
    // The line under a point, or -1.
    int lineIndexAtPoint(double x, double y);
    // The character whose box holds the point, or -1.
    int charIndexAtPoint(double x, double y);
    // The insertion point nearest to a point (for clicks in an editable field).
    size_t caretIndexAtPoint(double x, double y);
    std::optional<Rectangle> charBoundaries(size_t index);
    // A zero-width box at an insertion point, as tall as its line.
    Rectangle caretRect(size_t index);

    // Vertical scroll by lines (first visible line, from 1) and horizontal by pixels.
    int scrollV();
    void setScrollV(int line);
    int maxScrollV();
    int bottomScrollV();
    double scrollH();
    void setScrollH(double px);
    double maxScrollH();

    struct DrawOptions {
        size_t selectionBegin = 0;
        size_t selectionEnd = 0;
        bool showSelection = false;
        bool showCaret = false;
        size_t caretIndex = 0;
    };
    // Draws the text into `cr`, whose user space is the field's, clipped to its size.
    void draw(cairo_t* cr, const DrawOptions& options);

    // Moves on every change that can alter what is drawn or measured.
    uint64_t revision() const { return revision_; }

private:
    struct Line;
    struct Chunk;
    struct ChunkPosition {
        size_t chunk = 0;
        int byte = 0; // within the chunk's layout
    };
    void changed(bool relayout);
    void ensureLayout();
    // The characters laid out (cut, or stars for a password), filling cpToByte_.
    std::string shownText();
    // Chunks of whole paragraphs over the shown text, not laid out yet.
    void planChunks(const std::string& shown);
    void layoutChunk(Chunk& chunk, const std::string& shown);
    void collectLines(size_t chunkIndex, double& maxRight);
    ChunkPosition chunkOf(size_t index) const;
    void normalizeRuns();
    void splitAt(size_t pos);
    double lineDx(const Line& l) const;
    double scrollTop();
    double innerWidth() const;
    double innerHeight() const { return height_ - 2 * kGutter; }
    size_t cpOfByte(int byteIndex) const;
    // The line holding a layout y, clamped to the first and last.
    int lineAtLayoutY(double ly) const;

    std::string text_;
    size_t length_ = 0;
    std::vector<FormatRun> runs_;
    CharFormat default_;
    double width_ = 100;
    double height_ = 100;
    bool wordWrap_ = false;
    bool password_ = false;
    int scrollV_ = 1;
    double scrollH_ = 0;
    uint64_t revision_ = 1;

    // Layout state.
    bool dirty_ = true;
    std::vector<Chunk> chunks_;
    size_t laidOut_ = 0;        // code points laid out: all of them unless the text was cut
    std::vector<int> cpToByte_; // byte offset of each code point laid out, plus the end
    std::vector<Line> lines_;
    double textWidth_ = 0;
    double textHeight_ = 0;
    CharFormat paragraph_; // where alignment, margins, indent and leading come from
};

} // namespace rt::text

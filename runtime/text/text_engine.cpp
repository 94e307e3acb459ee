/*
 * Keeps a styled text, lays it out with Pango and answers where its lines and characters sit, then
 * paints it with cairo. The text is stored as UTF-8, but positions count code points, and sorted
 * runs give each half-open range its format. Edits raise a revision number and, where lines may
 * change, mark the layout dirty; the calls that measure, hit-test or draw rebuild it when they
 * find it so. A rebuild derives the shown text and its byte map, cuts it into chunks, lays out
 * each and collects their lines in one list. Alignment, gutter, margin and scroll are added when
 * that list is read.
 */
#include "runtime/text/text_engine.h"

#include "runtime/text/fonts.h"
#include "runtime/util/numbers.h"
#include "runtime/util/text.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>

namespace rt::text {

namespace {

// A double, so that px() keeps fractions: with 1024 units to the pixel, 1536 units are 1.5 px.
constexpr double kScale = PANGO_SCALE;

// Valid UTF-8 with the field's line separator; NULs are dropped (Pango stops at them).
std::string normalizeText(std::string_view in) {
    std::u32string cps = decodeUtf8(in);
    std::u32string out;
    out.reserve(cps.size());
    for (size_t i = 0; i < cps.size(); ++i) {
        char32_t c = cps[i];
        if (c == 0) continue;
        // The CR of a CRLF pair is skipped and its LF then becomes the separator, so "a\r\nb"
        // turns into "a\rb" with one break, not two.
        if (c == U'\r' && i + 1 < cps.size() && cps[i + 1] == U'\n') continue;
        out.push_back(c == U'\n' ? U'\r' : c);
    }
    return encodeUtf8(out);
}

double px(int pangoUnits) {
    return pangoUnits / kScale;
}

} // namespace

// Owners of the Pango handles, so that every way out of a layout step frees them.
struct GObjectUnref {
    void operator()(gpointer p) const { g_object_unref(p); }
};
struct AttrListUnref {
    void operator()(PangoAttrList* p) const { pango_attr_list_unref(p); }
};
struct FontDescriptionFree {
    void operator()(PangoFontDescription* p) const { pango_font_description_free(p); }
};
using LayoutHandle = std::unique_ptr<PangoLayout, GObjectUnref>;
using AttrListHandle = std::unique_ptr<PangoAttrList, AttrListUnref>;
using FontDescriptionHandle = std::unique_ptr<PangoFontDescription, FontDescriptionFree>;

// One laid-out line. Its Pango pointer dies with the chunk's layout, so lines_ has to be rebuilt
// whenever chunks_ is.
struct TextEngine::Line {
    size_t begin = 0; // code points, separator included in [begin, end)
    // Filled in by ensureLayout() once all the lines are known, since it is the begin of the next
    // line.
    size_t end = 0;
    size_t chunk = 0;
    PangoLayoutLine* line = nullptr; // owned by its chunk's layout
    double x = 0;                    // logical left, layout coordinates (includes indent)
    double originX = 0;              // where the line's origin sits, layout coordinates
    double top = 0;
    double height = 0; // logical height, without leading
    double baseline = 0;
    double width = 0;
};

// Whole paragraphs of the shown text in one Pango layout. Pango's work per paragraph
// grows with the paragraph's offset in its layout, so a text of many short lines laid
// out as one would cost the square of its length.
struct TextEngine::Chunk {
    LayoutHandle layout;
    size_t firstByte = 0; // [firstByte, endByte) of the shown text, without the separator after it
    size_t endByte = 0;
    // Index in lines_ of the chunk's first line; it turns a line number that Pango counts within
    // the chunk into one for the whole text.
    size_t firstLine = 0;
    double top = 0; // layout coordinates
};

namespace {
constexpr size_t kParagraphsPerChunk = 32;
constexpr std::string_view kEllipsis = "\u2026";
} // namespace

TextEngine::TextEngine() = default;
TextEngine::~TextEngine() = default;

// Each call raises the revision, but a new layout is made only if asked for: scrolling changes the
// picture and leaves the lines as they are.
void TextEngine::changed(bool relayout) {
    ++revision_;
    if (relayout) dirty_ = true;
}

// The whole text becomes a single run in the default format, replacing earlier formatting; an
// empty text has no run at all.
void TextEngine::setText(std::string_view utf8) {
    text_ = normalizeText(utf8);
    length_ = codePointCount(text_);
    runs_.clear();
    if (length_) runs_.push_back({0, length_, default_});
    changed(true);
}

void TextEngine::setHtml(std::string_view html) {
    StyledText st = parseHtml(html, default_);
    text_ = std::move(st.text);
    length_ = codePointCount(text_);
    runs_ = std::move(st.runs);
    normalizeRuns();
    changed(true);
}

std::string TextEngine::html() const {
    return toHtml(StyledText{text_, runs_});
}

std::string TextEngine::substring(size_t begin, size_t end) const {
    begin = std::min(begin, length_);
    // begin is clamped first because std::clamp needs its lower bound not to exceed the upper one.
    // An end before begin gives an empty string.
    end = std::clamp(end, begin, length_);
    return substrCodePoints(text_, begin, end - begin);
}

char32_t TextEngine::charAt(size_t index) const {
    if (index >= length_) return 0;
    // Fast path for the laid-out byte map when it is current.
    if (!dirty_ && !password_ && cpToByte_.size() == length_ + 1) {
        // The map is good for this only when it describes text_ itself: for a password it counts
        // asterisks, and for a cut text it is too short. Both cases take the slower way below.
        char32_t cp = 0;
        decodeUtf8At(text_, size_t(cpToByte_[index]), &cp);
        return cp;
    }
    std::u32string one = decodeUtf8(substrCodePoints(text_, index, 1));
    return one.empty() ? 0 : one[0];
}

// Replaces [begin, end) and gives the inserted text the default format. Putting "XYZ" over [1, 3)
// of a five-character text makes the length 5 - 2 + 3 = 6; a single run [0, 5) becomes [0, 1), the
// new [1, 4) and [4, 6).
void TextEngine::replace(size_t begin, size_t end, std::string_view utf8) {
    begin = std::min(begin, length_);
    end = std::clamp(end, begin, length_);
    std::string ins = normalizeText(utf8);
    size_t m = codePointCount(ins);
    // Bytes of the cut, found from the code point positions.
    std::string before = substrCodePoints(text_, 0, begin);
    std::string after = substrCodePoints(text_, end);
    text_ = before + ins + after;
    length_ = length_ - (end - begin) + m;

    // The runs still use the old positions here. After both cuts no run straddles an edge of the
    // replaced range, so each can be kept, dropped or shifted whole.
    splitAt(begin);
    splitAt(end);
    std::vector<FormatRun> next;
    next.reserve(runs_.size() + 1);
    bool inserted = false;
    for (const FormatRun& r : runs_) {
        if (r.end <= begin) {
            next.push_back(r);
            continue;
        }
        // The first run not wholly before the cut marks the place of the new run, which keeps the
        // list sorted.
        if (!inserted) {
            if (m) next.push_back({begin, begin + m, default_});
            inserted = true;
        }
        if (r.begin >= end)
            next.push_back({r.begin - (end - begin) + m, r.end - (end - begin) + m, r.format});
    }
    // Reached when every run ends at or before begin, as when appending or when the text was
    // empty.
    if (!inserted && m) next.push_back({begin, begin + m, default_});
    runs_ = std::move(next);
    normalizeRuns();
    changed(true);
}

// Existing runs keep their formats; the new default reaches text that is set or inserted
// afterwards.
void TextEngine::setDefaultFormat(const CharFormat& f) {
    default_ = f;
    // With no text, the default format decides the caret and the empty line's height.
    changed(length_ == 0);
}

// Makes pos a boundary between runs. A position already on a boundary, or outside every run,
// changes nothing.
void TextEngine::splitAt(size_t pos) {
    for (size_t i = 0; i < runs_.size(); ++i) {
        FormatRun& r = runs_[i];
        if (pos > r.begin && pos < r.end) {
            FormatRun tail{pos, r.end, r.format};
            r.end = pos;
            // The insertion may move the vector's storage and leave r dangling, so r is shortened
            // beforehand and the loop ends right after.
            runs_.insert(runs_.begin() + long(i) + 1, std::move(tail));
            return;
        }
    }
}

// Drops empty runs and joins touching neighbours of equal format, so [0, 2) A, [2, 2) B, [2, 5) A
// becomes [0, 5) A. It relies on the runs being in order.
void TextEngine::normalizeRuns() {
    std::vector<FormatRun> out;
    out.reserve(runs_.size());
    for (FormatRun& r : runs_) {
        if (r.end <= r.begin) continue;
        if (!out.empty() && out.back().format == r.format && out.back().end == r.begin)
            out.back().end = r.end;
        else
            out.push_back(std::move(r));
    }
    runs_ = std::move(out);
}

void TextEngine::setFormat(const TextFormat& f, size_t begin, size_t end) {
    begin = std::min(begin, length_);
    end = std::clamp(end, begin, length_);
    if (begin == end) return;
    // With both edges split, a run lies either wholly inside the range or wholly outside it, so
    // the test below misses no part.
    splitAt(begin);
    splitAt(end);
    for (FormatRun& r : runs_)
        if (r.begin >= begin && r.end <= end) f.applyTo(r.format);
    normalizeRuns();
    changed(true);
}

TextFormatPtr TextEngine::format(size_t begin, size_t end) const {
    begin = std::min(begin, length_);
    end = std::clamp(end, begin, length_);
    // An empty range borrows a neighbour: the character after it, or at the end of the text the
    // one before. In a text of five, (2, 2) reads [2, 3) and (5, 5) reads [4, 5).
    if (begin == end) {
        if (length_ == 0) return TextFormat::from(default_);
        if (end < length_)
            ++end;
        else
            --begin;
    }
    TextFormatPtr out;
    for (const FormatRun& r : runs_) {
        if (r.end <= begin || r.begin >= end) continue;
        if (!out)
            out = TextFormat::from(r.format);
        else
            out->intersectWith(r.format);
    }
    return out ? out : TextFormat::from(default_);
}

// Binary search for the first run that ends after index, which needs sorted runs. An index that no
// run covers, as in an empty text, gets the default format.
const CharFormat& TextEngine::formatAt(size_t index) const {
    auto it = std::upper_bound(runs_.begin(), runs_.end(), index,
                               [](size_t i, const FormatRun& r) { return i < r.end; });
    if (it == runs_.end() || index < it->begin) return default_;
    return it->format;
}

void TextEngine::setSize(double width, double height) {
    if (width == width_ && height == height_) return;
    // Width moves line breaks only when wrapping. Without it, lineDx() reads the current width
    // each time, so alignment follows with no new layout; height affects just scrolling and
    // clipping.
    bool wrapChanged = wordWrap_ && width != width_;
    width_ = width;
    height_ = height;
    changed(wrapChanged);
}

void TextEngine::setWordWrap(bool on) {
    if (on == wordWrap_) return;
    wordWrap_ = on;
    changed(true);
}

void TextEngine::setPassword(bool on) {
    if (on == password_) return;
    password_ = on;
    changed(true);
}

// Uses the margins of paragraph_, which ensureLayout() sets, so it is current only after a layout.
// Wide margins in a narrow field can make it negative.
double TextEngine::innerWidth() const {
    return width_ - 2 * kGutter - paragraph_.leftMargin - paragraph_.rightMargin;
}

namespace {

// Sizes and spacings come from outside (component sets, labels): Pango takes them as
// ints of its units, so they are clamped to what a stage could ever show.
int pangoUnits(double px) {
    // The limit of 100000 px is 102,400,000 units, well inside a 32-bit int.
    return clampToInt(std::clamp(px, -100000.0, 100000.0) * kScale);
}

FontDescriptionHandle describe(const CharFormat& f) {
    FontDescriptionHandle d(pango_font_description_new());
    pango_font_description_set_family(d.get(), resolveFamily(f.font).c_str());
    // An absolute size is in device units rather than points, so no screen resolution enters into
    // it. The lower bound keeps a size of zero or less at 1 px.
    pango_font_description_set_absolute_size(d.get(), pangoUnits(std::clamp(f.size, 1.0, 10000.0)));
    pango_font_description_set_weight(d.get(), f.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_style(d.get(), f.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    return d;
}

// The list takes ownership of the attribute, so callers must not free it. Start and end are bytes
// within the chunk, end excluded.
void addAttr(PangoAttrList* list, PangoAttribute* a, guint start, guint end) {
    a->start_index = start;
    a->end_index = end;
    pango_attr_list_insert(list, a);
}

// The runs' formats as attributes of the shown bytes [first, end).
AttrListHandle runAttributes(const std::vector<FormatRun>& runs, const std::vector<int>& cpToByte, size_t laidOut,
                             bool cut, size_t first, size_t end) {
    AttrListHandle attrs(pango_attr_list_new());
    // Positions past the laid-out part fall on the map's last entry, the byte where that part
    // ends.
    auto byteOf = [&](size_t cp) { return size_t(cpToByte[std::min(cp, laidOut)]); };
    // The first run that reaches into the range, then every run up to its end.
    auto it = std::upper_bound(runs.begin(), runs.end(), first,
                               [&](size_t byte, const FormatRun& r) { return byte < byteOf(r.end); });
    for (; it != runs.end(); ++it) {
        size_t rs = byteOf(it->begin);
        // The ellipsis after a cut text takes the format of the run that was cut.
        size_t re = cut && it->end >= laidOut ? end : byteOf(it->end);
        if (rs >= end) break;
        guint s = guint(std::max(rs, first) - first);
        guint e = guint(std::min(re, end) - first);
        if (e <= s) continue;
        const CharFormat& f = it->format;
        // The attribute copies the description, so the temporary may be freed at the end of the
        // statement.
        addAttr(attrs.get(), pango_attr_font_desc_new(describe(f).get()), s, e);
        // Pango colours have 16 bits a channel; times 257 spreads 8 bits over the full range, 255
        // becoming 65535.
        uint32_t c = f.color;
        addAttr(attrs.get(),
                pango_attr_foreground_new(guint16(((c >> 16) & 0xFF) * 257), guint16(((c >> 8) & 0xFF) * 257),
                                          guint16((c & 0xFF) * 257)),
                s, e);
        if (f.underline) addAttr(attrs.get(), pango_attr_underline_new(PANGO_UNDERLINE_SINGLE), s, e);
        if (f.letterSpacing != 0) addAttr(attrs.get(), pango_attr_letter_spacing_new(pangoUnits(f.letterSpacing)), s, e);
        if (!f.kerning) addAttr(attrs.get(), pango_attr_font_features_new("kern 0"), s, e);
    }
    return attrs;
}

} // namespace

// Rebuilds map, chunks and lines if something marked them dirty. The order matters: shownText()
// sets the map and the cut length that layoutChunk() and collectLines() read, and paragraph_ must
// be set before any chunk is laid out.
void TextEngine::ensureLayout() {
    if (!dirty_) return;
    dirty_ = false;
    std::string shown = shownText();
    // The first run's format decides alignment, margins, indent and leading for the whole field,
    // whatever later runs say.
    paragraph_ = runs_.empty() ? default_ : runs_.front().format;
    planChunks(shown);
    lines_.clear();
    double maxRight = 0, bottom = 0;
    for (size_t c = 0; c < chunks_.size(); ++c) {
        Chunk& chunk = chunks_[c];
        // Pango puts the leading between lines inside one layout; between two layouts it has to be
        // added by hand. The top is set before collectLines(), which adds it to each line.
        chunk.top = c == 0 ? 0 : bottom + paragraph_.leading;
        layoutChunk(chunk, shown);
        chunk.firstLine = lines_.size();
        collectLines(c, maxRight);
        PangoRectangle logical;
        pango_layout_get_extents(chunk.layout.get(), nullptr, &logical);
        bottom = chunk.top + px(logical.height);
    }
    // Ending each line where the next begins leaves no gap, and the separator counts to the line
    // it closes. The last line runs to length_, so it also takes in what a cut left out.
    for (size_t i = 0; i < lines_.size(); ++i)
        lines_[i].end = i + 1 < lines_.size() ? lines_[i + 1].begin : length_;
    // An empty text still has one line for the caret, but it measures 0 by 0.
    textWidth_ = length_ ? maxRight + paragraph_.leftMargin + paragraph_.rightMargin : 0;
    textHeight_ = length_ ? bottom : 0;
}

std::string TextEngine::shownText() {
    // Past a length no screen shows, the rest is left out and "…" stands for it.
    laidOut_ = std::min(length_, kMaxLaidOutCodePoints);
    std::string shown;
    // One asterisk per code point keeps indices the same as in the real text.
    if (password_)
        shown.assign(laidOut_, '*');
    else
        shown = laidOut_ == length_ ? text_ : substrCodePoints(text_, 0, laidOut_);
    // One byte offset per code point plus the end: "aé" gives 0, 1, 3. The final entry lets a
    // range end at the last character without a special case.
    cpToByte_.clear();
    cpToByte_.reserve(laidOut_ + 1);
    for (size_t b = 0; b < shown.size();) {
        cpToByte_.push_back(int(b));
        char32_t cp;
        b += decodeUtf8At(shown, b, &cp);
    }
    cpToByte_.push_back(int(shown.size()));
    // Added after the map is finished, so the ellipsis has no index of its own; its bytes resolve
    // to laidOut_.
    if (laidOut_ < length_) shown += kEllipsis;
    return shown;
}

void TextEngine::planChunks(const std::string& shown) {
    chunks_.clear();
    size_t first = 0, paragraphs = 0;
    // Runs one step past the last byte to close the final chunk. A hundred paragraphs give chunks
    // of 32, 32, 32 and 4; an empty text still gives one empty chunk, so there is at least one
    // line after a layout.
    for (size_t b = 0; b <= shown.size(); ++b) {
        if (b < shown.size() && (shown[b] != '\r' || ++paragraphs < kParagraphsPerChunk)) continue;
        Chunk c;
        c.firstByte = first;
        c.endByte = b;
        chunks_.push_back(std::move(c));
        // Skips the separator, which belongs to neither chunk.
        first = b + 1;
        paragraphs = 0;
    }
}

void TextEngine::layoutChunk(Chunk& chunk, const std::string& shown) {
    chunk.layout.reset(pango_layout_new(sharedContext()));
    PangoLayout* layout = chunk.layout.get();
    // The base font also gives an empty paragraph its height, as no attribute covers it.
    pango_layout_set_font_description(layout, describe(paragraph_).get());
    pango_layout_set_text(layout, shown.data() + chunk.firstByte, int(chunk.endByte - chunk.firstByte));
    AttrListHandle attrs =
        runAttributes(runs_, cpToByte_, laidOut_, laidOut_ < length_, chunk.firstByte, chunk.endByte);
    pango_layout_set_attributes(layout, attrs.get());
    // Lines stay at the left here because lineDx() shifts them later; aligning in both places
    // would move them twice.
    pango_layout_set_alignment(layout, PANGO_ALIGN_LEFT);
    pango_layout_set_indent(layout, pangoUnits(paragraph_.indent));
    pango_layout_set_spacing(layout, pangoUnits(paragraph_.leading));
    if (wordWrap_) {
        // At least one unit, because Pango takes a width of -1 as no wrapping, and innerWidth()
        // can be negative.
        pango_layout_set_width(layout, std::max(1, pangoUnits(innerWidth())));
        // Breaks between words, and inside a word too when it is wider than the line.
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
        pango_layout_set_justify(layout, paragraph_.align == TextAlign::Justify);
    } else {
        pango_layout_set_width(layout, -1);
        pango_layout_set_justify(layout, FALSE);
    }
}

void TextEngine::collectLines(size_t chunkIndex, double& maxRight) {
    const Chunk& chunk = chunks_[chunkIndex];
    PangoLayoutIter* it = pango_layout_get_iter(chunk.layout.get());
    do {
        Line l;
        l.chunk = chunkIndex;
        l.line = pango_layout_iter_get_line_readonly(it);
        PangoRectangle logical;
        pango_layout_iter_get_line_extents(it, nullptr, &logical);
        PangoRectangle own;
        pango_layout_line_get_extents(l.line, nullptr, &own);
        l.x = px(logical.x);
        // The first rectangle is measured from the layout's left edge and the second from the
        // line's own origin, so their difference is where that origin sits.
        l.originX = px(logical.x - own.x);
        l.top = chunk.top + px(logical.y);
        l.height = px(logical.height);
        l.width = px(logical.width);
        l.baseline = chunk.top + px(pango_layout_iter_get_baseline(it));
        // Pango counts start_index from the start of the chunk's text; firstByte makes it an
        // offset in the whole shown text before the map is searched.
        l.begin = cpOfByte(int(chunk.firstByte) + l.line->start_index);
        maxRight = std::max(maxRight, l.x + l.width);
        lines_.push_back(l);
    } while (pango_layout_iter_next_line(it));
    pango_layout_iter_free(it);
}

TextEngine::ChunkPosition TextEngine::chunkOf(size_t index) const {
    int byte = cpToByte_[std::min(index, laidOut_)];
    auto it = std::upper_bound(chunks_.begin(), chunks_.end(), size_t(byte),
                               [](size_t b, const Chunk& c) { return b < c.firstByte; });
    size_t c = it == chunks_.begin() ? 0 : size_t(it - chunks_.begin()) - 1;
    // The separator after a chunk lies outside it, so it is held to the chunk's end: with chunk 0
    // covering bytes [0, 40) and chunk 1 starting at 41, byte 40 becomes position 40 in chunk 0.
    int within = std::min(byte - int(chunks_[c].firstByte), int(chunks_[c].endByte - chunks_[c].firstByte));
    return {c, within};
}

// Finds the last code point starting at or before the byte. With the map 0, 1, 3, byte 2 lies
// inside the second character and gives 1.
size_t TextEngine::cpOfByte(int byteIndex) const {
    auto it = std::upper_bound(cpToByte_.begin(), cpToByte_.end(), byteIndex);
    return size_t(std::max<long>(0, long(it - cpToByte_.begin()) - 1));
}

// The shift that alignment adds to a line. Centring a line of width 80 with x 10 in 200 gives 60 -
// 10 = 50, so it starts at 60 and its indent is cancelled. A line wider than the room gets a
// negative shift.
double TextEngine::lineDx(const Line& l) const {
    // Alignment is done here rather than by Pango so that it works without a wrap width.
    double avail = innerWidth();
    switch (paragraph_.align) {
    case TextAlign::Center:
        return (avail - l.width) / 2 - l.x;
    case TextAlign::Right:
        return avail - l.width - l.x;
    case TextAlign::Left:
    case TextAlign::Justify:
        break;
    }
    return 0;
}

double TextEngine::textWidth() {
    ensureLayout();
    return textWidth_;
}

double TextEngine::textHeight() {
    ensureLayout();
    return textHeight_;
}

int TextEngine::numLines() {
    ensureLayout();
    return int(lines_.size());
}

LineMetrics TextEngine::lineMetrics(int line) {
    ensureLayout();
    if (line < 0 || size_t(line) >= lines_.size())
        throw RangeError("The supplied index is out of bounds.", errnum::ArgumentOutOfRange);
    const Line& l = lines_[size_t(line)];
    LineMetrics m;
    m.x = kGutter + paragraph_.leftMargin + l.x + lineDx(l);
    m.width = length_ ? l.width : 0;
    m.ascent = l.baseline - l.top;
    m.descent = l.height - m.ascent;
    m.leading = paragraph_.leading;
    m.height = l.height + m.leading;
    return m;
}

size_t TextEngine::lineOffset(int line) {
    ensureLayout();
    if (line < 0 || size_t(line) >= lines_.size())
        throw RangeError("The supplied index is out of bounds.", errnum::ArgumentOutOfRange);
    return lines_[size_t(line)].begin;
}

size_t TextEngine::lineLength(int line) {
    ensureLayout();
    if (line < 0 || size_t(line) >= lines_.size())
        throw RangeError("The supplied index is out of bounds.", errnum::ArgumentOutOfRange);
    return lines_[size_t(line)].end - lines_[size_t(line)].begin;
}

std::string TextEngine::lineText(int line) {
    size_t off = lineOffset(line);
    return substring(off, off + lineLength(line));
}

int TextEngine::lineIndexOfChar(size_t index) {
    ensureLayout();
    // The position after the last character belongs to no line here, so callers must expect -1.
    if (index >= length_) return -1;
    auto it = std::upper_bound(lines_.begin(), lines_.end(), index,
                               [](size_t i, const Line& l) { return i < l.begin; });
    return int(it - lines_.begin()) - 1;
}

double TextEngine::scrollTop() {
    ensureLayout();
    int v = scrollV();
    // The scroll position counts from 1. The access holds because a layout yields at least one
    // line and scrollV() stays within range.
    return lines_[size_t(v - 1)].top;
}

int TextEngine::lineAtLayoutY(double ly) const {
    // Each line owns the band from its top to the next line's top (spacing included).
    auto it =
        std::upper_bound(lines_.begin(), lines_.end(), ly, [](double y, const Line& l) { return y < l.top; });
    // A height above the text gives the first line and one below it the last; callers that need a
    // real hit must check further.
    return std::max(0, int(it - lines_.begin()) - 1);
}

int TextEngine::lineIndexAtPoint(double x, double y) {
    ensureLayout();
    double ly = y - kGutter + scrollTop();
    if (ly < 0 || y < 0 || y >= height_ || x < 0 || x >= width_) return -1;
    int i = lineAtLayoutY(ly);
    const Line& l = lines_[size_t(i)];
    // Catches a point beneath the text, for which lineAtLayoutY() still reports the last line.
    if (ly >= l.top + l.height + std::max(0.0, paragraph_.leading)) return -1;
    return i;
}

int TextEngine::charIndexAtPoint(double x, double y) {
    int li = lineIndexAtPoint(x, y);
    if (li < 0 || length_ == 0) return -1;
    const Line& l = lines_[size_t(li)];
    // Undoes the offsets that draw() applies, to get from field coordinates back to those of the
    // layout.
    double lx = x - kGutter - paragraph_.leftMargin + scrollH_ - lineDx(l);
    if (lx < l.x || lx >= l.x + l.width) return -1;
    int index = 0, trailing = 0;
    pango_layout_line_x_to_index(l.line, pangoUnits(lx - l.originX), &index, &trailing);
    size_t cp = cpOfByte(int(chunks_[l.chunk].firstByte) + index);
    // A hit on the ellipsis resolves to laidOut_, which is no character of its own.
    if (cp >= laidOut_) return -1;
    return int(cp);
}

size_t TextEngine::caretIndexAtPoint(double x, double y) {
    ensureLayout();
    if (length_ == 0) return 0;
    double ly = y - kGutter + scrollTop();
    if (ly < 0) return 0;
    int li = lineAtLayoutY(ly);
    const Line& l = lines_[size_t(li)];
    double lx = x - kGutter - paragraph_.leftMargin + scrollH_ - lineDx(l);
    int index = 0, trailing = 0;
    pango_layout_line_x_to_index(l.line, pangoUnits(lx - l.originX), &index, &trailing);
    // A nonzero trailing means the right part of the character was hit, so the caret goes behind
    // it: there, character 4 gives position 5.
    size_t cp = cpOfByte(int(chunks_[l.chunk].firstByte) + index) + (trailing > 0 ? 1 : 0);
    // Never past the line's own separator, nor into what a cut left out.
    if (l.end > l.begin && cp >= l.end && charAt(l.end - 1) == U'\r') cp = l.end - 1;
    return std::min(cp, laidOut_);
}

std::optional<Rectangle> TextEngine::charBoundaries(size_t index) {
    ensureLayout();
    if (index >= laidOut_) return std::nullopt;
    const ChunkPosition at = chunkOf(index);
    const Chunk& chunk = chunks_[at.chunk];
    PangoRectangle r;
    pango_layout_index_to_pos(chunk.layout.get(), at.byte, &r);
    double x = px(r.x), w = px(r.width);
    // Pango reports right-to-left characters with a negative width, measured from their leading
    // edge; the rectangle is turned round to start at its left.
    if (w < 0) {
        x += w;
        w = -w;
    }
    const Line& l = lines_[size_t(std::max(0, lineIndexOfChar(index)))];
    return Rectangle(kGutter + paragraph_.leftMargin + x + lineDx(l) - scrollH_,
                     kGutter + chunk.top + px(r.y) - scrollTop(), w, px(r.height));
}

Rectangle TextEngine::caretRect(size_t index) {
    ensureLayout();
    index = std::min(index, laidOut_);
    const ChunkPosition at = chunkOf(index);
    const Chunk& chunk = chunks_[at.chunk];
    PangoRectangle strong;
    pango_layout_get_cursor_pos(chunk.layout.get(), at.byte, &strong, nullptr);
    int line = 0, xpos = 0;
    // The line number counts within the chunk, hence firstLine below. The line is needed for its
    // alignment shift, which Pango's cursor position lacks.
    pango_layout_index_to_line_x(chunk.layout.get(), at.byte, 0, &line, &xpos);
    const Line& l = lines_[size_t(std::clamp(int(chunk.firstLine) + line, 0, int(lines_.size()) - 1))];
    double x = kGutter + paragraph_.leftMargin + px(strong.x) + lineDx(l) - scrollH_;
    if (length_ == 0) x = kGutter + paragraph_.leftMargin + lineDx(l);
    return Rectangle(x, kGutter + chunk.top + px(strong.y) - scrollTop(), 0, px(strong.height));
}

int TextEngine::scrollV() {
    ensureLayout();
    // The setter bounds the value only from below, without a layout, so the upper limit is applied
    // on reading: a stored 50 with a maximum of 12 reads as 12.
    return std::clamp(scrollV_, 1, maxScrollV());
}

void TextEngine::setScrollV(int line) {
    if (line == scrollV_) return;
    scrollV_ = std::max(1, line);
    changed(false);
}

// Finds the first line from which the rest of the text fits. Ten lines of 20 px in a room of 100
// need 200 - 20k <= 100, so k is 5 and the result 6. The small tolerance absorbs rounding.
int TextEngine::maxScrollV() {
    ensureLayout();
    if (lines_.empty()) return 1;
    const Line& last = lines_.back();
    double bottom = last.top + last.height;
    double room = innerHeight();
    for (size_t k = 0; k < lines_.size(); ++k)
        if (bottom - lines_[k].top <= room + 0.001) return int(k) + 1;
    return int(lines_.size());
}

int TextEngine::bottomScrollV() {
    ensureLayout();
    int v = scrollV();
    double top = lines_[size_t(v - 1)].top;
    double room = innerHeight();
    // Starts from the top line, so that line counts as visible even when it is taller than the
    // room.
    int bottom = v;
    for (size_t k = size_t(v - 1); k < lines_.size(); ++k) {
        if (lines_[k].top + lines_[k].height - top <= room + 0.001)
            bottom = int(k) + 1;
        else
            break;
    }
    return bottom;
}

double TextEngine::scrollH() {
    return std::clamp(scrollH_, 0.0, maxScrollH());
}

void TextEngine::setScrollH(double px) {
    if (px == scrollH_) return;
    scrollH_ = std::max(0.0, px);
    changed(false);
}

double TextEngine::maxScrollH() {
    ensureLayout();
    if (wordWrap_) return 0;
    // textWidth_ already includes the margins, so only the gutters are taken from the field's
    // width. An overflow of 50.4 rounds up to 51, so the last column can be reached.
    return std::max(0.0, std::ceil(textWidth_ - (width_ - 2 * kGutter)));
}

void TextEngine::draw(cairo_t* cr, const DrawOptions& o) {
    ensureLayout();
    // Writes the clamped value back, because the hit tests and caretRect() read scrollH_ directly
    // and should agree with what was painted.
    scrollH_ = scrollH();
    double top = scrollTop();
    double x0 = kGutter + paragraph_.leftMargin - scrollH_;
    double y0 = kGutter - top;
    cairo_save(cr);
    cairo_rectangle(cr, 0, 0, width_, height_);
    cairo_clip(cr);

    bool selecting = o.showSelection && o.selectionEnd > o.selectionBegin && length_ > 0;
    size_t sb = std::min(o.selectionBegin, laidOut_), se = std::min(o.selectionEnd, laidOut_);
    for (const Line& l : lines_) {
        double ly = y0 + l.top;
        if (ly + l.height < 0) continue;
        // Lines are in order from top to bottom, so once one starts below the field the rest do
        // too.
        if (ly > height_) break;
        double ox = x0 + l.originX + lineDx(l);
        double by = y0 + l.baseline;
        cairo_move_to(cr, ox, by);
        pango_cairo_show_layout_line(cr, l.line);

        if (selecting && se > l.begin && sb < l.end) {
            // Selected text shows inverted: a black band with the glyphs in white.
            int ranges_n = 0;
            int* ranges = nullptr;
            size_t a = std::max(sb, l.begin), b = std::min(se, l.end);
            const Chunk& chunk = chunks_[l.chunk];
            auto within = [&](size_t cp) {
                // A selection reaching over the chunk's closing separator may end at the next
                // chunk's first byte; the clamp holds it to this chunk's end.
                return std::min(cpToByte_[cp], int(chunk.endByte)) - int(chunk.firstByte);
            };
            pango_layout_line_get_x_ranges(l.line, within(a), within(b), &ranges, &ranges_n);
            cairo_save(cr);
            for (int k = 0; k < ranges_n; ++k) {
                // These ranges are measured from the layout's left edge, not the line's origin, so
                // originX must not be added here.
                double rx0 = x0 + lineDx(l) + px(ranges[2 * k]);
                double rx1 = x0 + lineDx(l) + px(ranges[2 * k + 1]);
                cairo_rectangle(cr, rx0, ly, rx1 - rx0, l.height);
            }
            g_free(ranges);
            // Clips to the selected ranges and keeps the path, which the black fill then uses. The
            // white glyphs below are thereby confined to the band even where the line is only
            // partly selected.
            cairo_clip_preserve(cr);
            cairo_set_source_rgb(cr, 0, 0, 0);
            cairo_fill(cr);
            cairo_move_to(cr, ox, by);
            // Takes the glyphs as an outline, so that one white fill replaces the colours of the
            // runs.
            pango_cairo_layout_line_path(cr, l.line);
            cairo_set_source_rgb(cr, 1, 1, 1);
            cairo_fill(cr);
            cairo_restore(cr);
        }
    }
    if (o.showCaret) {
        Rectangle c = caretRect(o.caretIndex);
        // The caret takes the colour of the character before it, or of the first one at position
        // 0.
        uint32_t color = formatAt(o.caretIndex > 0 ? o.caretIndex - 1 : 0).color;
        cairo_set_source_rgb(cr, ((color >> 16) & 0xFF) / 255.0, ((color >> 8) & 0xFF) / 255.0,
                             (color & 0xFF) / 255.0);
        cairo_rectangle(cr, std::floor(c.x), c.y, 1, c.height);
        cairo_fill(cr);
    }
    cairo_restore(cr);
}

} // namespace rt::text

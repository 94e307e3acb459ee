#include "runtime/text/html.h"

#include "runtime/util/text.h"

#include <cctype>
#include <cstdio>

namespace rt::text {

namespace {

std::string lower(std::string_view s) {
    return toLower(s);
}

// Decodes entities; an unknown or malformed one stays as written.
void appendDecoded(std::string& out, std::string_view s) {
    for (size_t i = 0; i < s.size();) {
        if (s[i] != '&') {
            out += s[i++];
            continue;
        }
        size_t semi = s.find(';', i);
        // A semicolon further than 10 bytes off is taken as unrelated to this "&". The longest
        // code point reference, "&#x10FFFF;", has it at distance 9.
        if (semi == std::string_view::npos || semi - i > 10) {
            out += s[i++];
            continue;
        }
        std::string_view name = s.substr(i + 1, semi - i - 1);
        // Zero means "not recognised", so "&#0;" also stays as written.
        char32_t cp = 0;
        if (name == "lt")
            cp = '<';
        else if (name == "gt")
            cp = '>';
        else if (name == "amp")
            cp = '&';
        else if (name == "quot")
            cp = '"';
        else if (name == "apos")
            cp = '\'';
        else if (name == "nbsp")
            cp = 0xA0;
        else if (name.size() > 1 && name[0] == '#') {
            // "&#x41;" leaves the digits "41" read as hex and "&#65;" leaves "65" read as decimal;
            // both give "A".
            bool hex = name[1] == 'x' || name[1] == 'X';
            std::string digits(name.substr(hex ? 2 : 1));
            bool ok = !digits.empty();
            // Each digit is checked first because strtoul would accept signs and spaces and stop
            // quietly at other characters.
            for (char c : digits)
                ok = ok && (hex ? std::isxdigit(static_cast<unsigned char>(c))
                                : std::isdigit(static_cast<unsigned char>(c)));
            if (ok && digits.size() <= 8) cp = char32_t(std::strtoul(digits.c_str(), nullptr, hex ? 16 : 10));
        }
        if (cp == 0) {
            // Only the "&" is copied, so an entity right behind it still decodes: "&&lt;" gives
            // "&<".
            out += s[i++];
            continue;
        }
        appendUtf8(out, cp);
        i = semi + 1;
    }
}

// One parsed tag. Tag and attribute names are lower-case, so lookups must use lower-case names;
// values keep their case.
struct Tag {
    std::string name;
    bool closing = false;
    std::vector<std::pair<std::string, std::string>> attrs;
    // The first of repeated attributes wins. A missing one reads as empty, so has() is needed to
    // tell it from an empty value.
    std::string attr(std::string_view n) const {
        for (auto& [k, v] : attrs)
            if (k == n) return v;
        return {};
    }
    bool has(std::string_view n) const {
        for (auto& [k, v] : attrs)
            if (k == n) return true;
        return false;
    }
};

// Takes the text between the angle brackets; the caller has already removed a trailing slash.
Tag parseTag(std::string_view body) {
    Tag t;
    size_t i = 0;
    auto skipWs = [&] {
        while (i < body.size() && std::isspace(static_cast<unsigned char>(body[i])))
            ++i;
    };
    skipWs();
    if (i < body.size() && body[i] == '/') {
        t.closing = true;
        ++i;
    }
    size_t start = i;
    while (i < body.size() && !std::isspace(static_cast<unsigned char>(body[i])) && body[i] != '/')
        ++i;
    t.name = lower(body.substr(start, i - start));
    while (i < body.size()) {
        skipWs();
        size_t ks = i;
        while (i < body.size() && body[i] != '=' && !std::isspace(static_cast<unsigned char>(body[i])) &&
               body[i] != '/')
            ++i;
        std::string key = lower(body.substr(ks, i - ks));
        // A stray "=" or "/" yields an empty name and must be stepped over, or the loop would not
        // advance.
        if (key.empty()) {
            ++i;
            continue;
        }
        skipWs();
        std::string value;
        // An attribute without "=" is kept with an empty value.
        if (i < body.size() && body[i] == '=') {
            ++i;
            skipWs();
            if (i < body.size() && (body[i] == '"' || body[i] == '\'')) {
                char q = body[i++];
                size_t vs = i;
                // The other kind of quote may appear inside the value; without a closing quote it
                // runs to the end of the tag.
                while (i < body.size() && body[i] != q)
                    ++i;
                appendDecoded(value, body.substr(vs, i - vs));
                if (i < body.size()) ++i;
            } else {
                // An unquoted value ends only at white space, so slashes in an address are kept.
                size_t vs = i;
                while (i < body.size() && !std::isspace(static_cast<unsigned char>(body[i])))
                    ++i;
                appendDecoded(value, body.substr(vs, i - vs));
            }
        }
        t.attrs.emplace_back(std::move(key), std::move(value));
    }
    return t;
}

double number(const std::string& s, double fallback) {
    double d = parseFloat(s);
    return std::isnan(d) ? fallback : d;
}

// A face, link or target longer than any real one is cut, so that a format stays small
// however much of it a label repeats.
std::string bounded(std::string s, size_t limit) {
    if (s.size() > limit) s.resize(limit);
    return s;
}

// The text and its runs as they are emitted: line feeds in the source become the
// field's separator, runs of one format merge, and past kMaxHtmlRuns the text goes on
// in the last run's format.
class RunBuilder {
public:
    explicit RunBuilder(StyledText& out) : out_(out) {}

    void text(std::string_view piece, const CharFormat& f) {
        std::string decoded;
        appendDecoded(decoded, piece);
        if (decoded.empty()) return;
        std::string normal;
        normal.reserve(decoded.size());
        for (size_t i = 0; i < decoded.size(); ++i) {
            if (decoded[i] == '\r' && i + 1 < decoded.size() && decoded[i + 1] == '\n') continue;
            normal += decoded[i] == '\n' ? '\r' : decoded[i];
        }
        // Invalid UTF-8 becomes replacement characters here, piece by piece, so that the
        // runs count the same code points as the text holds.
        normal = encodeUtf8(decodeUtf8(normal));
        flushBreak(f);
        out_.text += normal;
        push(codePointCount(normal), f);
    }
    void lineBreak(const CharFormat& f) {
        flushBreak(f);
        out_.text += '\r';
        push(1, f);
    }
    // A paragraph or list item ends: its separator goes out before any further text. One
    // that held no text still was a line: the break pending before it goes out now.
    void endParagraph(const CharFormat& f) {
        flushBreak(f);
        pendingBreak_ = true;
    }
    // A new paragraph starts on a line of its own.
    void startParagraph() {
        if (!out_.text.empty() && out_.text.back() != '\r') pendingBreak_ = true;
    }

private:
    void flushBreak(const CharFormat& f) {
        if (!pendingBreak_) return;
        pendingBreak_ = false;
        out_.text += '\r';
        push(1, f);
    }
    void push(size_t n, const CharFormat& f) {
        if (n == 0) return;
        auto& runs = out_.runs;
        if (!runs.empty() && runs.back().end == count_ && (runs.back().format == f || runs.size() >= kMaxHtmlRuns))
            runs.back().end += n;
        else
            runs.push_back({count_, count_ + n, f});
        count_ += n;
    }

    StyledText& out_;
    size_t count_ = 0; // code points so far
    bool pendingBreak_ = false;
};

void applyFont(const Tag& tag, CharFormat& next) {
    if (tag.has("face")) next.font = bounded(tag.attr("face"), kMaxHtmlAttribute);
    if (tag.has("size")) {
        std::string s = tag.attr("size");
        double v = number(s, next.size);
        next.size = (!s.empty() && (s[0] == '+' || s[0] == '-')) ? next.size + v : v;
        if (!(next.size >= 1)) next.size = 1;
    }
    if (tag.has("color")) {
        std::string c = tag.attr("color");
        if (!c.empty() && c[0] == '#')
            c = c.substr(1);
        else if (c.starts_with("0x") || c.starts_with("0X"))
            c = c.substr(2);
        next.color = uint32_t(std::strtoul(c.c_str(), nullptr, 16)) & 0xFFFFFF;
    }
    if (tag.has("letterspacing")) next.letterSpacing = number(tag.attr("letterspacing"), 0);
    if (tag.has("kerning")) next.kerning = number(tag.attr("kerning"), 0) != 0;
}

// What an opening tag does: the format of what it holds (into `next`) and the breaks
// it makes. False for a tag that holds nothing of its own (unknown ones included).
bool applyTag(const Tag& tag, CharFormat& next, RunBuilder& runs) {
    const std::string& name = tag.name;
    if (name == "b") {
        next.bold = true;
    } else if (name == "i") {
        next.italic = true;
    } else if (name == "u") {
        next.underline = true;
    } else if (name == "font") {
        applyFont(tag, next);
    } else if (name == "a") {
        next.url = bounded(tag.attr("href"), kMaxHtmlAttribute);
        next.target = bounded(tag.attr("target"), kMaxHtmlAttribute);
    } else if (name == "p") {
        runs.startParagraph();
        if (tag.has("align"))
            if (auto a = parseAlign(tag.attr("align"))) next.align = *a;
    } else if (name == "textformat") {
        if (tag.has("leftmargin")) next.leftMargin = number(tag.attr("leftmargin"), 0);
        if (tag.has("rightmargin")) next.rightMargin = number(tag.attr("rightmargin"), 0);
        if (tag.has("indent")) next.indent = number(tag.attr("indent"), 0);
        if (tag.has("leading")) next.leading = number(tag.attr("leading"), 0);
    } else if (name == "li") {
        runs.startParagraph();
    } else {
        return name == "span" || name == "img" || name == "ul";
    }
    return true;
}

} // namespace

StyledText parseHtml(std::string_view html, const CharFormat& base) {
    StyledText out;
    RunBuilder runs(out);
    // Open tags with the format outside them. Past kMaxHtmlNesting further tags are
    // taken as unknown ones: their text stays, their format does not.
    struct Open {
        std::string name;
        CharFormat outside;
    };
    std::vector<Open> stack;
    CharFormat current = base;

    size_t i = 0;
    while (i < html.size()) {
        size_t lt = html.find('<', i);
        if (lt == std::string_view::npos) {
            runs.text(html.substr(i), current);
            break;
        }
        if (lt > i) runs.text(html.substr(i, lt - i), current);
        // "<" not starting a tag name is text ("a < b").
        char after = lt + 1 < html.size() ? html[lt + 1] : ' ';
        if (!std::isalpha(static_cast<unsigned char>(after)) && after != '/' && after != '!' &&
            after != '?') {
            runs.text("<", current);
            i = lt + 1;
            continue;
        }
        size_t gt = html.find('>', lt);
        if (gt == std::string_view::npos) {
            // An unclosed "<" is text.
            runs.text(html.substr(lt), current);
            break;
        }
        i = gt + 1;
        std::string_view body = html.substr(lt + 1, gt - lt - 1);
        if (body.starts_with("!") || body.starts_with("?")) continue; // comments, declarations
        bool selfClosing = !body.empty() && body.back() == '/';
        if (selfClosing) body.remove_suffix(1);
        Tag tag = parseTag(body);
        if (tag.name.empty()) continue;

        if (tag.closing) {
            if (tag.name == "p" || tag.name == "li") runs.endParagraph(current);
            for (size_t k = stack.size(); k-- > 0;) {
                if (stack[k].name == tag.name) {
                    current = std::move(stack[k].outside);
                    stack.resize(k);
                    break;
                }
            }
            continue;
        }
        if (tag.name == "br") {
            runs.lineBreak(current);
            continue;
        }
        CharFormat next = current;
        if (!applyTag(tag, next, runs) || selfClosing || stack.size() >= kMaxHtmlNesting) continue;
        stack.push_back({tag.name, std::move(current)});
        current = std::move(next);
    }
    return out;
}

namespace {

// Also used for attribute values, where a raw quote would end the value and a raw ">" would end
// the tag in parseHtml().
void appendEscaped(std::string& out, std::string_view s) {
    for (char c : s) {
        switch (c) {
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '&':
            out += "&amp;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
}

std::string upperAlign(TextAlign a) {
    return toUpper(alignName(a));
}

} // namespace

std::string toHtml(const StyledText& t) {
    std::string out;
    std::u32string cps = decodeUtf8(t.text);
    // Positions are asked in order, so one cursor over the runs finds each in turn.
    size_t cursor = 0;
    auto formatAt = [&](size_t i) -> const CharFormat* {
        if (t.runs.empty()) return nullptr;
        while (cursor + 1 < t.runs.size() && t.runs[cursor].end <= i)
            ++cursor;
        const FormatRun& r = t.runs[cursor];
        return i >= r.begin && i < r.end ? &r.format : &t.runs.back().format;
    };
    static const CharFormat fallback;
    size_t i = 0;
    do {
        // One paragraph: [i, j) without its separator.
        size_t j = i;
        while (j < cps.size() && cps[j] != U'\r')
            ++j;
        const CharFormat* pf = formatAt(i);
        if (!pf) pf = &fallback;
        out += "<P ALIGN=\"" + upperAlign(pf->align) + "\">";
        size_t k = i;
        while (k < j || (k == i && j == i)) {
            const CharFormat* f = formatAt(k);
            if (!f) f = &fallback;
            size_t e = k;
            while (e < j && formatAt(e) == f)
                ++e;
            char color[8];
            std::snprintf(color, sizeof color, "%06X", unsigned(f->color & 0xFFFFFF));
            out += "<FONT FACE=\"";
            appendEscaped(out, f->font);
            out += "\" SIZE=\"" + numberToString(f->size) + "\" COLOR=\"#" + color + "\" LETTERSPACING=\"" +
                   numberToString(f->letterSpacing) + "\" KERNING=\"" + (f->kerning ? "1" : "0") + "\">";
            // A target without a link is kept too, so that the text reads back the same.
            const bool link = !f->url.empty() || !f->target.empty();
            if (link) {
                out += "<A HREF=\"";
                appendEscaped(out, f->url);
                out += "\" TARGET=\"";
                appendEscaped(out, f->target);
                out += "\">";
            }
            if (f->bold) out += "<B>";
            if (f->italic) out += "<I>";
            if (f->underline) out += "<U>";
            appendEscaped(out, encodeUtf8(std::u32string_view(cps).substr(k, e - k)));
            if (f->underline) out += "</U>";
            if (f->italic) out += "</I>";
            if (f->bold) out += "</B>";
            if (link) out += "</A>";
            out += "</FONT>";
            if (e == k) break;
            k = e;
        }
        out += "</P>";
        i = j + 1;
    } while (i <= cps.size() && i - 1 < cps.size());
    return out;
}

} // namespace rt::text

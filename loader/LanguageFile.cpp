/*
 * Reads the language text line by line through views into the input. Each line is cut at its first
 * colon and at a trailing comment, then trimmed and last unescaped; in this order an escaped line
 * feed at the end of a text survives the trimming.
 */
#include "loader/LanguageFile.h"

#include "runtime/util/text.h"

namespace loader {

namespace {

// "\n" everywhere, and the first "\r" only.
std::string unescape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    // Other escapes stay as written, and so does a second "\r". A doubled backslash is no escape
    // either: two backslashes and an "n" give one backslash and a line feed.
    bool carriageReturnDone = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size()) {
            char next = text[i + 1];
            if (next == 'n') {
                out += '\n';
                ++i;
                continue;
            }
            if (next == 'r' && !carriageReturnDone) {
                carriageReturnDone = true;
                out += '\r';
                ++i;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

// Trailing white space off; the common ASCII kinds are taken from the end directly.
std::string_view trimEndOf(std::string_view s) {
    while (!s.empty()) {
        auto last = static_cast<unsigned char>(s.back());
        if (last == ' ' || (last >= '\t' && last <= '\r')) {
            s.remove_suffix(1);
        } else if (last >= 0x80) {
            // The byte may end a multi-byte white space character, so the library trims the rest;
            // only the length of its result is used, keeping the view on the input.
            std::string trimmed = rt::trimEnd(s);
            return s.substr(0, trimmed.size());
        } else {
            break;
        }
    }
    return s;
}

void readLine(std::string_view line, LanguageTable& table) {
    if (line.empty() || line[0] == '#') return;
    // The line "title:a:b ##note" gives the key "title" and the text "a:b". The key is not
    // trimmed.
    std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) return;
    std::string_view text = line.substr(colon + 1);
    if (std::size_t comment = text.find("##"); comment != std::string_view::npos) text = text.substr(0, comment);
    text = trimEndOf(text);
    auto [it, added] = table.try_emplace(std::string(line.substr(0, colon)));
    if (text.find('\\') == std::string_view::npos)
        it->second.assign(text);
    else
        it->second = unescape(text);
}

} // namespace

LanguageTable readLanguageFile(std::string_view text) {
    std::string repaired;
    std::string_view rest = text;
    // The view may point into repaired, which therefore has to live as long as the loop.
    if (!rt::isWellFormedUtf8(text)) rest = repaired = rt::toWellFormedUtf8(text);
    if (rest.starts_with("\xEF\xBB\xBF")) rest.remove_prefix(3);
    LanguageTable table;
    table.reserve(rest.size() / 40 + 8);
    while (!rest.empty()) {
        std::size_t end = rest.find('\n');
        // Without a final line feed, end is npos and the last line takes all that is left.
        readLine(rest.substr(0, end), table);
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end + 1);
    }
    return table;
}

} // namespace loader

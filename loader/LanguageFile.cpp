#include "loader/LanguageFile.h"

#include "runtime/util/text.h"

namespace loader {

namespace {

// "\n" everywhere, and the first "\r" only.
std::string unescape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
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

void readLine(std::string_view line, LanguageTable& table) {
    if (line.empty() || line[0] == '#') return;
    std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) return;
    std::string_view text = line.substr(colon + 1);
    if (std::size_t comment = text.find("##"); comment != std::string_view::npos) text = text.substr(0, comment);
    std::string value = text.find('\\') == std::string_view::npos ? rt::trimEnd(text) : unescape(rt::trimEnd(text));
    table.insert_or_assign(std::string(line.substr(0, colon)), std::move(value));
}

} // namespace

LanguageTable readLanguageFile(std::string_view text) {
    std::string wellFormed = rt::toWellFormedUtf8(text);
    std::string_view rest = wellFormed;
    if (rest.starts_with("\xEF\xBB\xBF")) rest.remove_prefix(3);
    LanguageTable table;
    table.reserve(rest.size() / 40 + 8);
    while (!rest.empty()) {
        std::size_t end = rest.find('\n');
        readLine(rest.substr(0, end), table);
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end + 1);
    }
    return table;
}

} // namespace loader

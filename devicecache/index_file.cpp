#include "devicecache/index_file.h"

namespace devicecache {

void forEachIndexLine(std::string_view text, const std::function<void(std::string_view, std::string_view)>& use) {
    size_t start = 0;
    while (start < text.size()) {
        size_t nl = text.find('\n', start);
        std::string_view line = text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
        start = nl == std::string_view::npos ? text.size() : nl + 1;
        // The last line of a file cut short by a crash has no line feed: it may be torn.
        if (nl == std::string_view::npos) break;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        size_t tab = line.find('\t');
        if (tab == std::string_view::npos || tab == 0) continue;
        use(line.substr(0, tab), line.substr(tab + 1));
    }
}

std::string readIndexText(const rt::FileRef& file) {
    if (!file.exists()) return {};
    return file.readText();
}

void appendIndexLines(const rt::FileRef& file, std::string_view lines) {
    if (lines.empty()) return;
    file.appendLines(lines);
}

} // namespace devicecache

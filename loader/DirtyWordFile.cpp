/*
 * Cuts the normalized word text into lines and the word lines at their bars; a missing line leaves
 * its field empty.
 */
#include "loader/DirtyWordFile.h"

#include "runtime/util/text.h"

namespace loader {

std::string lowercaseWordText(std::string_view text) {
    std::string lower = rt::toLower(rt::toWellFormedUtf8(text));
    // The mark is three bytes in UTF-8; left in, it would count as one of the forbidden
    // characters.
    if (lower.starts_with("\xEF\xBB\xBF")) lower.erase(0, 3);
    return lower;
}

DirtyWords readDirtyWordFile(std::string_view text) {
    std::vector<std::string> lines = rt::split(lowercaseWordText(text), "\n", 3);
    DirtyWords out;
    if (!lines.empty()) out.unableChar = lines[0];
    if (lines.size() > 1) out.nickNames = rt::split(lines[1], "|");
    if (lines.size() > 2) out.words = rt::split(lines[2], "|");
    return out;
}

} // namespace loader

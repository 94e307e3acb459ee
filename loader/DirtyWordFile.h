#pragma once
// The dirty-word file, lowercased as a whole: line 1 the characters forbidden in names,
// line 2 the words forbidden in names and line 3 the words forbidden in chat, both
// separated by "|". Lines end at line feeds only, so a carriage return stays in the last
// entry of its line.
#include <string>
#include <string_view>
#include <vector>

namespace loader {

struct DirtyWords {
    std::string unableChar;
    std::vector<std::string> nickNames; // empty when the line is missing
    std::vector<std::string> words;
};

// Invalid UTF-8 is read as U+FFFD.
DirtyWords readDirtyWordFile(std::string_view text);

// The whole text lowercased on code points, with invalid UTF-8 read as U+FFFD and a
// leading byte order mark dropped: how the three word files are read.
std::string lowercaseWordText(std::string_view text);

} // namespace loader

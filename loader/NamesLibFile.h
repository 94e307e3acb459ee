#pragma once
// The names library, lowercased as a whole: lines beginning with "#" are dropped, then the
// first line lists the family names, the second the given names for sex 0 and the third
// those for any other sex, separated by ",".
#include <string>
#include <string_view>
#include <vector>

namespace loader {

struct NamesLib {
    // A list whose line is missing holds one empty name.
    std::vector<std::string> familyName{""};
    std::vector<std::string> givenNameG{""};
    std::vector<std::string> givenNameB{""};
};

NamesLib readNamesLibFile(std::string_view text);

} // namespace loader

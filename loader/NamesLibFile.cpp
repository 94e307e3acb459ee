/*
 * Cuts the lowercased text into lines and the first three kept lines into names.
 */
#include "loader/NamesLibFile.h"

#include "loader/DirtyWordFile.h"
#include "runtime/util/text.h"

namespace loader {

NamesLib readNamesLibFile(std::string_view text) {
    std::vector<std::string> lines;
    for (std::string& line : rt::split(lowercaseWordText(text), "\n"))
        if (!line.starts_with('#')) lines.push_back(std::move(line));
    NamesLib out;
    std::vector<std::string>* lists[] = {&out.familyName, &out.givenNameG, &out.givenNameB};
    // Lines past the third are ignored. An empty line is not dropped above, so it takes up a
    // list's place.
    for (std::size_t i = 0; i < 3 && i < lines.size(); ++i)
        *lists[i] = rt::split(lines[i], ",");
    return out;
}

} // namespace loader

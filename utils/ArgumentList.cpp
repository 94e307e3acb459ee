/*
 * Cuts a text at its commas and trims the pieces, so "a, b," gives "a", "b" and an empty last
 * piece.
 */
#include "utils/ArgumentList.h"

#include "runtime/util/text.h"

namespace utils {

std::vector<std::string> parasArgs(std::string_view text) {
    std::vector<std::string> pieces;
    size_t start = 0;
    while (true) {
        size_t comma = text.find(',', start);
        std::string_view piece = text.substr(start, comma == std::string_view::npos ? comma : comma - start);
        pieces.push_back(rt::trim(piece));
        // Tested after the push, so an empty text still gives one empty piece.
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    return pieces;
}

} // namespace utils

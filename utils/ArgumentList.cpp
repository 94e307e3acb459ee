/*
 * Cuts a comma-separated text into trimmed pieces and, on top of that, turns the pieces into
 * integers, failing on the first bad one.
 */
#include "utils/ArgumentList.h"

#include "runtime/core/error.h"
#include "runtime/core/value.h"
#include "runtime/util/text.h"

#include <cmath>

namespace utils {

std::vector<std::string> parasArgs(std::string_view text) {
    std::vector<std::string> pieces;
    size_t start = 0;
    while (true) {
        size_t comma = text.find(',', start);
        std::string_view piece = text.substr(start, comma == std::string_view::npos ? comma : comma - start);
        pieces.push_back(rt::trim(piece));
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    // The piece after the last comma is kept too, so "a,,b" gives three pieces and an empty text
    // gives one empty piece.
    return pieces;
}

std::vector<int> parseWholeNumbers(std::string_view text, std::string_view what) {
    std::vector<int> numbers;
    for (const std::string& piece : parasArgs(text)) {
        double d = rt::textToNumber(piece);
        // The range is tested before the cast to int; fractions are then cut toward zero, so
        // "-3.9" gives -3.
        if (piece.empty() || !std::isfinite(d) || std::fabs(d) > 2147483647.0)
            throw rt::ArgumentError(std::string(what) + ": \"" + std::string(text) + "\" is not a list of numbers");
        numbers.push_back(int(std::trunc(d)));
    }
    return numbers;
}

} // namespace utils

/*
 * Turns comma-separated text into ints, refusing the whole text at the first bad piece.
 */
#include "geom/NumberList.h"

#include "runtime/core/error.h"
#include "runtime/core/value.h"
#include "runtime/util/text.h"

#include <cmath>
#include <string>

namespace geom {

std::vector<int> parseWholeNumbers(std::string_view text, std::string_view what) {
    std::vector<int> numbers;
    for (const std::string& raw : rt::split(text, ",")) {
        const std::string piece = rt::trim(raw);
        double d = rt::textToNumber(piece);
        // The bound keeps the cast below within the range of int; an empty piece raises too.
        if (piece.empty() || !std::isfinite(d) || std::fabs(d) > 2147483647.0)
            throw rt::ArgumentError(std::string(what) + ": \"" + std::string(text) + "\" is not a list of numbers");
        // Fractions are cut toward zero: -3.7 becomes -3.
        numbers.push_back(int(std::trunc(d)));
    }
    return numbers;
}

} // namespace geom

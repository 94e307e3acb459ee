#pragma once
// The comma-separated whole numbers that layout records are written in (inner rectangles,
// outer positions, scale grids).
#include <string_view>
#include <vector>

namespace geom {

// The pieces between commas, each trimmed, as whole numbers; a piece that is not a number
// raises an ArgumentError naming `what`.
std::vector<int> parseWholeNumbers(std::string_view text, std::string_view what);

} // namespace geom

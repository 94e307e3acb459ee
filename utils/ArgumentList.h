#pragma once
// Comma-separated style texts: the pieces between commas, each trimmed; empty pieces stay.
#include <string>
#include <string_view>
#include <vector>

namespace utils {

std::vector<std::string> parasArgs(std::string_view text);
// The pieces as whole numbers; a piece that is not a number raises an ArgumentError naming `what`.
std::vector<int> parseWholeNumbers(std::string_view text, std::string_view what);

} // namespace utils

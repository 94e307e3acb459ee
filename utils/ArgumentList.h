#pragma once
// Comma-separated style texts: the pieces between commas, each trimmed; empty pieces stay.
#include <string>
#include <string_view>
#include <vector>

namespace utils {

std::vector<std::string> parasArgs(std::string_view text);

} // namespace utils

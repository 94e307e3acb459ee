#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace bench {

using BaselineMap = std::unordered_map<std::string, std::pair<std::string, int>>;
// Both inflates, the parse and the walk into `map`; returns the map's size.
size_t baselineVersionMap(const std::vector<uint8_t>& table, const std::string& root, BaselineMap& map);

} // namespace bench

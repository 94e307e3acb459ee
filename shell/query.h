#pragma once
// The game page address: its query carries the signed-in player's values.
#include <map>
#include <string>
#include <string_view>

namespace shell {

using QueryRecord = std::map<std::string, std::string>;

// Decodes a URI component; a malformed escape or invalid UTF-8 raises a URIError.
std::string decodeURIComponent(std::string_view text);
// Encodes everything but the unreserved characters of a URI component.
std::string encodeURIComponent(std::string_view text);

// Pairs of "name=value" split at "&", cut at the first "#"; "+" in a value is a blank.
QueryRecord parseQuery(std::string_view query);

} // namespace shell

#pragma once
// The rules of the hand-off from the login page to the loader module.
#include "shell/query.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace shell {

enum class Navigation { Other, Foreign, GamePage };

// Whether an address is the game page of this site: it holds "/client/game.jsp?" and,
// ignoring letter case, begins with the base address followed by "/".
Navigation classifyNavigation(std::string_view address, std::string_view baseAddress);
// The text after the first "/client/game.jsp?".
std::string gamePageQuery(std::string_view address);

// The start parameters, in a fixed order: user, key, site, logintype, config, [p2], [rid].
using StartParameters = std::vector<std::pair<std::string, std::string>>;
StartParameters startParameters(const QueryRecord& record, const std::string& configAddress);

// "/test" when the test channel is on.
std::string channel(bool testChannel);
std::string loginPageAddress(const std::string& base, bool testChannel, const std::string& appVersion,
                             const std::string& platformName);
std::string configAddress(const std::string& base, bool testChannel);

} // namespace shell

/*
 * Holds the string rules of the hand-off: which address is the game page, what its query is, and
 * how the start parameters and the shell's own addresses are put together. An address is
 * classified first, then gamePageQuery cuts out its query, which reaches startParameters as a
 * parsed record. No state is kept.
 */
#include "shell/handoff.h"

#include "shell/text_rules.h"

#include "contracts/game_site.h"

namespace shell {

Navigation classifyNavigation(std::string_view address, std::string_view baseAddress) {
    if (address.find(contracts::site::GAME_PAGE_MARKER) == std::string_view::npos) return Navigation::Other;
    // The slash ends the host name; without it a base ending in "site" would also match a host
    // beginning with "site2".
    std::string prefix = std::string(baseAddress) + "/";
    if (!startsWithIgnoringCase(address, prefix)) return Navigation::Foreign;
    return Navigation::GamePage;
}

std::string gamePageQuery(std::string_view address) {
    std::string_view marker = contracts::site::GAME_PAGE_MARKER;
    auto at = address.find(marker);
    if (at == std::string_view::npos) return {};
    return std::string(address.substr(at + marker.size()));
}

StartParameters startParameters(const QueryRecord& record, const std::string& configAddress) {
    auto value = [&](const char* name) {
        auto it = record.find(name);
        return it == record.end() ? std::string() : it->second;
    };
    StartParameters p;
    p.emplace_back("user", value("user"));
    p.emplace_back("key", value("key"));
    p.emplace_back("site", value("site"));
    std::string loginType = value("logintype");
    // A missing or empty login type is sent as "1".
    p.emplace_back("logintype", loginType.empty() ? "1" : loginType);
    p.emplace_back("config", configAddress);
    // p2 and rid are left out when empty, while user, key and site are present even without a
    // value.
    if (!value("p2").empty()) p.emplace_back("p2", value("p2"));
    if (!value("rid").empty()) p.emplace_back("rid", value("rid"));
    return p;
}

std::string channel(bool testChannel) {
    return testChannel ? contracts::site::TEST_CHANNEL : "";
}

std::string loginPageAddress(const std::string& base, bool testChannel, const std::string& appVersion,
                             const std::string& platformName) {
    // The version is percent-encoded; platformName goes in as it is and so has to be plain URL
    // text.
    return base + channel(testChannel) + contracts::site::LOGIN_PAGE +
           "?v=" + encodeURIComponent(appVersion) + "&p=" + platformName;
}

std::string configAddress(const std::string& base, bool testChannel) {
    return base + channel(testChannel) + contracts::site::CONFIG;
}

} // namespace shell

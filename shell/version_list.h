#pragma once
// The client's version list ("surum.txt") and version comparison.
#include <string>
#include <string_view>
#include <vector>

namespace shell {

struct VersionEntry {
    std::string version;
    std::string downloadAddress;
};

// Whether dotted version a is newer than b; missing or non-numeric parts count as 0.
bool newer(std::string_view a, std::string_view b);

// The entries of the list for one platform, in list order.
std::vector<VersionEntry> entriesFor(std::string_view list, std::string_view platformName);

} // namespace shell

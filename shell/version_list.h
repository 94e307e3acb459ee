#pragma once
// The client's version list ("surum.txt") and version comparison.
#include <cstddef>
#include <functional>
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

// Longer version fields are refused.
inline constexpr std::size_t MAX_VERSION_FIELD = 64;

// The entries of the list for one platform, in list order. A line of the platform whose
// version field holds control characters or is too long is left out and told to `refused`
// (one log line each).
std::vector<VersionEntry> entriesFor(std::string_view list, std::string_view platformName,
                                     const std::function<void(const std::string&)>& refused = {});

} // namespace shell

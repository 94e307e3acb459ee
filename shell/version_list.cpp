#include "shell/version_list.h"

#include "runtime/util/text.h"

#include <algorithm>
#include <cctype>

namespace shell {

namespace {
// A part as a whole number; anything that is not all digits counts as 0.
unsigned long long partValue(std::string_view p) {
    // Eighteen digits fit in 64 bits, so the sum below cannot overflow; a longer part counts as 0.
    if (p.empty() || p.size() > 18) return 0;
    unsigned long long v = 0;
    for (char c : p) {
        if (c < '0' || c > '9') return 0;
        v = v * 10 + unsigned(c - '0');
    }
    return v;
}

// A field that could disturb the log or the prompt (a NUL, an escape) or is no plausible
// version is refused; any other text reads as a version, its odd parts as 0.
bool acceptableVersion(std::string_view v) {
    if (v.size() > MAX_VERSION_FIELD) return false;
    return std::none_of(v.begin(), v.end(), [](char c) {
        auto u = static_cast<unsigned char>(c);
        return u < 0x20 || u == 0x7F;
    });
}

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}
} // namespace

// The first differing part decides, compared as numbers: 1.10 is newer than 1.9 because 10 > 9,
// while 1.2 and 1.2.0 are equal and neither is newer.
bool newer(std::string_view a, std::string_view b) {
    auto pa = rt::split(a, "."), pb = rt::split(b, ".");
    size_t n = std::max(pa.size(), pb.size());
    for (size_t i = 0; i < n; ++i) {
        unsigned long long x = i < pa.size() ? partValue(pa[i]) : 0;
        unsigned long long y = i < pb.size() ? partValue(pb[i]) : 0;
        if (x != y) return x > y;
    }
    return false;
}

std::vector<VersionEntry> entriesFor(std::string_view list, std::string_view platformName,
                                     const std::function<void(const std::string&)>& refused) {
    std::vector<VersionEntry> out;
    for (const std::string& piece : rt::split(list, "\n")) {
        std::string_view line = piece;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty() || isBlank(line.front())) continue;
        std::vector<std::string_view> fields;
        size_t i = 0;
        while (i < line.size()) {
            while (i < line.size() && isBlank(line[i]))
                ++i;
            size_t j = i;
            while (j < line.size() && !isBlank(line[j]))
                ++j;
            if (j > i) fields.push_back(line.substr(i, j - i));
            i = j;
        }
        if (fields.size() < 3 || fields[0] != platformName) continue;
        if (!acceptableVersion(fields[1])) {
            if (refused)
                refused("update check: version field refused (control characters or longer than " +
                        std::to_string(MAX_VERSION_FIELD) + ")");
            continue;
        }
        out.push_back({std::string(fields[1]), std::string(fields[2])});
    }
    return out;
}

} // namespace shell

/*
 * Turns the cache list's text into bundle and file records, one line at a time, skipping file
 * lines that fail a test. parseCacheList drives the rest: a line is cut at its tabs, its path goes
 * through isSafeRelativePath and, for a file, isReservedCachePath, and its numbers go through
 * parseSize. Nothing is remembered between calls, but line order matters, since a file can only
 * name a bundle that stands above it.
 */
#include "devicecache/cache_list.h"

namespace devicecache {

namespace {

// Empty fields are kept so that positions hold: "a", TAB, TAB, "b" gives three fields, the middle
// one empty. The fields are views into the caller's text and must not outlive it.
std::vector<std::string_view> splitTabs(std::string_view line) {
    std::vector<std::string_view> out;
    size_t start = 0;
    while (true) {
        size_t tab = line.find('\t', start);
        out.push_back(line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
        if (tab == std::string_view::npos) break;
        start = tab + 1;
    }
    return out;
}

std::string lower(std::string_view s) {
    std::string out(s);
    for (auto& c : out)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return out;
}

} // namespace

bool isSafeRelativePath(std::string_view path) {
    if (path.empty() || path.front() == '/') return false;
    if (path.find('\\') != std::string_view::npos || path.find('\0') != std::string_view::npos) return false;
    if (path.find("..") != std::string_view::npos) return false;
    if (path.find(':') != std::string_view::npos) return false;
    size_t start = 0;
    // The bound is <= so that a trailing slash is caught: for "a/" start becomes 2, equal to the
    // size, and the empty last part is refused.
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        std::string_view part = path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        if (part.empty() || part == ".") return false;
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    return true;
}

std::int64_t parseSize(std::string_view text) {
    // Twelve digits at most keep v below 10^12, so the loop cannot overflow. The real limit is
    // tested at the end: 2147483648 passes, 2147483649 gives -1.
    if (text.empty() || text.size() > 12) return -1;
    std::int64_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return -1;
        v = v * 10 + (c - '0');
    }
    return v <= MAX_LISTED_SIZE ? v : -1;
}

bool isMd5Hex(std::string_view text) {
    if (text.size() != 32) return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

bool isReservedCachePath(std::string_view path) {
    for (const char* own : {"index.txt", "dogrulanan.txt", "lock.txt", "onarim.txt", "kalici"})
        if (path == own) return true;
    if (path.starts_with("kalici/")) return true;
    // A temporary file of a write ("name.yaz" and digits) is removed as unfinished.
    size_t at = path.rfind(".yaz");
    // In "a.yaz12" the mark is at 1 and only digits follow from 5, so the name is reserved;
    // "a.yaz" has no digits and is not.
    if (at != std::string_view::npos && at > 0 && at + 4 < path.size() &&
        path.find_first_not_of("0123456789", at + 4) == std::string_view::npos)
        return true;
    return false;
}

CacheList parseCacheList(std::string_view text) {
    CacheList list;
    size_t start = 0;
    while (start < text.size()) {
        size_t nl = text.find('\n', start);
        std::string_view line = text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
        start = nl == std::string_view::npos ? text.size() : nl + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty() || line.front() == '#') continue;
        auto f = splitTabs(line);
        if (f.size() < 3) continue;
        if (f[0] == "P") {
            BundleLine b;
            b.path = std::string(f[1]);
            b.size = parseSize(f[2]);
            // A bundle with a bad path or size is still pushed, as -1, because files refer to
            // bundles by position and dropping it would renumber the later ones.
            if (!isSafeRelativePath(b.path)) b.size = -1;
            if (f.size() > 3 && !f[3].empty()) b.group = std::string(f[3]);
            list.bundles.push_back(std::move(b));
            continue;
        }
        FileLine file;
        file.path = lower(f[0]);
        if (!isSafeRelativePath(file.path)) continue;
        if (isReservedCachePath(file.path)) {
            list.reserved.push_back(file.path);
            continue;
        }
        file.size = parseSize(f[1]);
        if (file.size < 0 || !isMd5Hex(f[2])) continue;
        file.md5 = std::string(f[2]);
        // A file whose bundle number or offset fails the test below is still listed, with bundle
        // left at -1.
        if (f.size() >= 5) {
            std::int64_t n = parseSize(f[3]);
            std::int64_t offset = parseSize(f[4]);
            // A bundle declared further down, or one whose line was unusable, is no bundle.
            if (n >= 0 && n < std::int64_t(list.bundles.size()) && offset >= 0 && list.bundles[size_t(n)].size >= 0) {
                file.bundle = int(n);
                file.offset = offset;
            }
        }
        list.files.push_back(std::move(file));
    }
    return list;
}

} // namespace devicecache

#pragma once
// The game site's cache list: bundle lines and file lines, read from untrusted text.
// Lines that cannot be used are skipped; nothing in the list can name a file outside
// the cache directory.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace devicecache {

inline constexpr const char* BASIC_GROUP = "temel";
// Larger sizes are refused: a bundle is held in memory whole.
inline constexpr std::int64_t MAX_LISTED_SIZE = std::int64_t(2) << 30;

struct BundleLine {
    std::string path;        // below "/resource/" and below "onbellek/"
    std::int64_t size = -1;  // -1: the line's size was unusable, so nothing comes from it
    std::string group = BASIC_GROUP;
    bool extra() const { return group != BASIC_GROUP; }
};

struct FileLine {
    std::string path; // lowercased
    std::int64_t size = 0;
    std::string md5;
    int bundle = -1; // a bundle line above this one, or -1
    std::int64_t offset = 0;
};

struct CacheList {
    std::vector<BundleLine> bundles; // numbered in list order
    std::vector<FileLine> files;     // accepted file lines, in list order
    std::vector<std::string> reserved; // file lines naming the cache's own files, skipped
};

CacheList parseCacheList(std::string_view text);

// A relative path that is safe below a directory: not empty, no "..", no absolute
// start, no backslash, no NUL, no empty or "." part.
bool isSafeRelativePath(std::string_view path);
// A non-negative decimal number of at most MAX_LISTED_SIZE; -1 otherwise.
std::int64_t parseSize(std::string_view text);
bool isMd5Hex(std::string_view text);
// The cache's own bookkeeping below "harita": its index files, the lock, the persistent
// store's folder and the temporary files of writes. No listed file may take such a name.
bool isReservedCachePath(std::string_view lowercasedPath);

} // namespace devicecache

/*
 * Recognises file names that carry part of their content's MD5 and compares that part with a
 * computed digest; the digest is computed only for names of that form.
 */
#include "devicecache/md5_name.h"

#include "runtime/util/md5.h"

namespace devicecache {

namespace {
bool lowerHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}
bool extChar(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z');
}
} // namespace

bool isMd5Named(std::string_view path) {
    size_t dot = path.rfind('.');
    // Needs an underscore and eight digits before the last dot: in "a_0123abcd.png" the dot is at
    // 10, the underscore at 1 and the digits at 2 to 9.
    if (dot == std::string_view::npos || dot + 1 >= path.size() || dot < 9) return false;
    for (size_t i = dot + 1; i < path.size(); ++i)
        if (!extChar(path[i])) return false;
    if (path[dot - 9] != '_') return false;
    for (size_t i = dot - 8; i < dot; ++i)
        if (!lowerHex(path[i])) return false;
    return true;
}

bool nameMatchesDigest(std::string_view path, std::string_view md5hex) {
    if (!isMd5Named(path)) return true;
    size_t dot = path.rfind('.');
    return md5hex.size() == 32 && md5hex.substr(8, 8) == path.substr(dot - 8, 8);
}

bool nameMatches(std::string_view path, std::span<const std::uint8_t> content) {
    if (!isMd5Named(path)) return true;
    return nameMatchesDigest(path, rt::md5Hex(content));
}

} // namespace devicecache

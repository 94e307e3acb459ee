#include "utils/MD5.h"

#include "runtime/util/md5.h"
#include "runtime/util/text.h"

namespace utils {

std::string MD5::hash(std::string_view text) {
    std::string units;
    units.reserve(text.size());
    for (char32_t cp : rt::decodeUtf8(text)) {
        if (cp > 0xFFFF) {
            // A surrogate pair: two 16-bit characters, each giving its low byte.
            char32_t v = cp - 0x10000;
            units.push_back(char((0xD800 + (v >> 10)) & 0xFF));
            units.push_back(char((0xDC00 + (v & 0x3FF)) & 0xFF));
        } else {
            units.push_back(char(cp & 0xFF));
        }
    }
    return rt::md5Hex(std::string_view(units));
}

} // namespace utils

using utils::MD5;
VORNA_DEFINE_CLASS(MD5, "com.brelwick.utils.MD5") {
    cls.staticMethod(
        "hash", +[](std::string text) { return MD5::hash(text); });
}

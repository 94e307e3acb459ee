#pragma once
// A resource version table of N entries in its published form (zlib of zlib of XML).
#include "runtime/util/zlib.h"

#include <cstdint>
#include <string>
#include <vector>

namespace bench {

inline std::vector<uint8_t> versionTable(size_t n) {
    std::string xml = "<root><version>";
    xml.reserve(n * 80);
    for (size_t i = 0; i < n; ++i)
        xml += "<Item name=\"res\\ui\\panel" + std::to_string(i) + ".png\" md5=\"" + std::to_string(10000000 + i) +
               "\" size=\"" + std::to_string(1000 + i) + "\"/>";
    xml += "</version></root>";
    auto once = rt::zlibCompress(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(xml.data()), xml.size()));
    return rt::zlibCompress(once);
}

inline constexpr const char* kVersionRoot = "http://cdn.test/resource/";

} // namespace bench

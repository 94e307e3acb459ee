#pragma once
// Documents nested far deeper than a recursive walk survives; what arrives from the
// network may nest so.
#include <string>
#include <string_view>

namespace rt::test {

inline std::string nestedXml(int depth, std::string_view inner, std::string_view tag = "a") {
    const std::string open = "<" + std::string(tag) + ">", close = "</" + std::string(tag) + ">";
    std::string s;
    s.reserve(size_t(depth) * (open.size() + close.size()) + inner.size());
    for (int i = 0; i < depth; ++i)
        s += open;
    s += inner;
    for (int i = 0; i < depth; ++i)
        s += close;
    return s;
}

} // namespace rt::test

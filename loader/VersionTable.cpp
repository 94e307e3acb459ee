#include "loader/VersionTable.h"

#include "runtime/util/zlib.h"

#include <pugixml.hpp>

#include <charconv>
#include <cstring>

namespace loader {

namespace {

int parseSize(const char* s) {
    while (*s == ' ' || *s == '\t')
        ++s;
    long long v = 0;
    auto r = std::from_chars(s, s + std::strlen(s), v);
    if (r.ec != std::errc() || v < 0 || v > INT32_MAX) return 0;
    return int(v);
}

} // namespace

std::vector<VersionEntry> readVersionTable(std::span<const uint8_t> bytes) {
    std::vector<VersionEntry> out;
    std::vector<uint8_t> xml;
    try {
        std::vector<uint8_t> once = rt::zlibInflate(bytes, kVersionTableInflateLimit);
        xml = rt::zlibInflate(once, kVersionTableInflateLimit);
    } catch (const std::exception&) {
        return out;
    }
    pugi::xml_document doc;
    if (!doc.load_buffer_inplace(xml.data(), xml.size(), pugi::parse_default, pugi::encoding_auto))
        return out;

    // Depth-first in document order, with the counts of version and check elements
    // above each node.
    struct Frame {
        pugi::xml_node node;
        int versions;
        int checks;
    };
    std::vector<Frame> stack{{doc, 0, 0}};
    while (!stack.empty()) {
        Frame f = stack.back();
        stack.pop_back();
        const char* n = f.node.name();
        bool element = f.node.type() == pugi::node_element;
        if (element && std::strcmp(n, "Item") == 0 && f.versions > 0 && f.checks == 0) {
            const char* name = f.node.attribute("name").value();
            const char* md5 = f.node.attribute("md5").value();
            if (*name && *md5) out.push_back({name, md5, parseSize(f.node.attribute("size").value())});
        }
        int versions = f.versions + (element && std::strcmp(n, "version") == 0);
        int checks = f.checks + (element && std::strcmp(n, "check") == 0);
        for (pugi::xml_node c = f.node.last_child(); c; c = c.previous_sibling())
            if (c.type() == pugi::node_element) stack.push_back({c, versions, checks});
    }
    return out;
}

} // namespace loader

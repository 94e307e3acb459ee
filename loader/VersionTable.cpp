#include "loader/VersionTable.h"

#include "runtime/modules/module_trust.h"
#include "runtime/util/zlib.h"

#include <pugixml.hpp>

#include <charconv>
#include <cstring>
#include <string>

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

// A name is a relative path of printable characters (a backslash separates like "/", as
// the site writes it): nothing that climbs out with "..", starts at a root or a drive, or
// holds a control character (a line break, or a NUL written as "&#0;", which would cut
// the name short).
bool acceptableName(std::string_view name) {
    if (name.size() > kMaxVersionNameLength) return false;
    if (name.front() == '/' || name.front() == '\\') return false;
    bool letter = (name[0] >= 'a' && name[0] <= 'z') || (name[0] >= 'A' && name[0] <= 'Z');
    if (name.size() >= 2 && letter && name[1] == ':') return false;
    // One pass: control characters, and ".." as a whole segment.
    size_t segment = 0;
    for (size_t i = 0; i <= name.size(); ++i) {
        if (i == name.size() || name[i] == '/' || name[i] == '\\') {
            if (i - segment == 2 && name[segment] == '.' && name[segment + 1] == '.') return false;
            segment = i + 1;
            continue;
        }
        auto c = static_cast<unsigned char>(name[i]);
        if (c < 0x20 || c == 0x7F) return false;
    }
    return true;
}

std::string shownName(std::string_view name) {
    std::string out;
    for (unsigned char c : name.substr(0, 80)) {
        if (c < 0x20 || c == 0x7F) {
            static const char* hex = "0123456789abcdef";
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += char(c);
        }
    }
    if (name.size() > 80) out += "...";
    return out;
}

// A character reference to NUL would end the decoded text where it stands; its "&" is
// turned into a control character first, so the entry holding it is refused instead.
void markNulReferences(std::vector<uint8_t>& xml) {
    uint8_t* p = xml.data();
    uint8_t* end = p + xml.size();
    while ((p = static_cast<uint8_t*>(std::memchr(p, '&', size_t(end - p)))) != nullptr) {
        uint8_t* q = p + 1;
        if (q < end && *q == '#') {
            ++q;
            bool hex = q < end && (*q == 'x' || *q == 'X');
            if (hex) ++q;
            uint8_t* digits = q;
            while (q < end && *q == '0')
                ++q;
            if (q > digits && q < end && *q == ';') *p = 0x01;
        }
        ++p;
    }
}

bool isElementNamed(const pugi::xml_node& n, const char* name) {
    return n.type() == pugi::node_element && std::strcmp(n.name(), name) == 0;
}

// One pass over the attributes; the first of each name counts, as a lookup by name would.
bool readItem(const pugi::xml_node& item, VersionEntry& out) {
    const char *name = nullptr, *md5 = nullptr, *size = nullptr;
    for (pugi::xml_attribute a = item.first_attribute(); a; a = a.next_attribute()) {
        const char* n = a.name();
        if (!name && std::strcmp(n, "name") == 0)
            name = a.value();
        else if (!md5 && std::strcmp(n, "md5") == 0)
            md5 = a.value();
        else if (!size && std::strcmp(n, "size") == 0)
            size = a.value();
    }
    if (!name || !md5 || !*name || !*md5) return false;
    std::string_view nameText(name);
    if (!acceptableName(nameText)) {
        rt::runtimeLog("version table: entry refused, name \"" + shownName(nameText) + "\"");
        return false;
    }
    out = {nameText, md5, size ? parseSize(size) : 0};
    return true;
}

} // namespace

VersionTable::VersionTable() = default;
VersionTable::~VersionTable() = default;
VersionTable::VersionTable(VersionTable&&) noexcept = default;
VersionTable& VersionTable::operator=(VersionTable&&) noexcept = default;

VersionTable VersionTable::read(std::span<const uint8_t> bytes) {
    VersionTable t;
    try {
        std::vector<uint8_t> once = rt::zlibInflate(bytes, kVersionTableInflateLimit);
        t.xml_ = rt::zlibInflate(once, kVersionTableInflateLimit);
    } catch (const std::exception&) {
        return {};
    }
    markNulReferences(t.xml_);
    auto doc = std::make_unique<pugi::xml_document>();
    if (!doc->load_buffer_inplace(t.xml_.data(), t.xml_.size(), pugi::parse_default, pugi::encoding_auto))
        return {};

    // Document order without a stack of our own, counting the version and check
    // elements above the node.
    int versions = 0, checks = 0;
    pugi::xml_node root = *doc;
    pugi::xml_node n = root.first_child();
    VersionEntry e;
    while (n) {
        if (n.type() == pugi::node_element) {
            if (versions > 0 && checks == 0 && std::strcmp(n.name(), "Item") == 0 && readItem(n, e))
                t.entries_.push_back(e);
            if (pugi::xml_node child = n.first_child()) {
                versions += isElementNamed(n, "version");
                checks += isElementNamed(n, "check");
                n = child;
                continue;
            }
        }
        while (n && !n.next_sibling()) {
            n = n.parent();
            if (n == root) n = pugi::xml_node();
            else {
                versions -= isElementNamed(n, "version");
                checks -= isElementNamed(n, "check");
            }
        }
        if (n) n = n.next_sibling();
    }

    // A document in another encoding was converted into the parser's own memory; a
    // UTF-8 one was parsed where it lies and needs nothing more than its bytes.
    auto inside = [&](std::string_view s) {
        return s.data() >= reinterpret_cast<const char*>(t.xml_.data()) &&
               s.data() + s.size() <= reinterpret_cast<const char*>(t.xml_.data() + t.xml_.size());
    };
    if (!t.entries_.empty() && !(inside(t.entries_.front().name) && inside(t.entries_.back().md5)))
        t.doc_ = std::move(doc);
    return t;
}

} // namespace loader

// The yardstick for the version tables: raw zlib twice, a pugixml parse in place and a
// walk that builds a map of the same keys and values, nothing else.
#include "version_table_baseline.h"

#include <pugixml.hpp>
#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace bench {

namespace {

std::vector<uint8_t> inflateAll(const std::vector<uint8_t>& in) {
    std::vector<uint8_t> out(in.size() * 4 + 1024);
    z_stream z{};
    if (inflateInit(&z) != Z_OK) throw std::runtime_error("inflateInit");
    z.next_in = const_cast<Bytef*>(in.data());
    z.avail_in = uInt(in.size());
    int rc;
    do {
        // Grows only when full; the output pointer is then set again from total_out, since resize
        // may move the buffer.
        if (z.total_out == out.size()) out.resize(out.size() * 2);
        z.next_out = out.data() + z.total_out;
        z.avail_out = uInt(out.size() - z.total_out);
        rc = inflate(&z, Z_NO_FLUSH);
    } while (rc == Z_OK);
    out.resize(z.total_out);
    inflateEnd(&z);
    // Checked after inflateEnd so the stream is freed on failure too. Input cut short stops with
    // Z_BUF_ERROR and throws here.
    if (rc != Z_STREAM_END) throw std::runtime_error("inflate");
    return out;
}

} // namespace

size_t baselineVersionMap(const std::vector<uint8_t>& table, const std::string& root, BaselineMap& map) {
    std::vector<uint8_t> xml = inflateAll(inflateAll(table));
    pugi::xml_document doc;
    // Parsing in place changes xml and leaves doc pointing into it, so xml must outlive doc;
    // declared first, it is destroyed last.
    if (!doc.load_buffer_inplace(xml.data(), xml.size())) throw std::runtime_error("parse");
    for (pugi::xml_node version : doc.first_child().children("version")) {
        map.reserve(map.size() + 100000);
        for (pugi::xml_node item : version.children("Item")) {
            std::string key = root;
            // A name ui\a.png is keyed as root plus ui/a.png; an absent attribute reads as empty
            // text, so a missing size becomes 0.
            for (const char* p = item.attribute("name").value(); *p; ++p)
                key.push_back(*p == '\\' ? '/' : *p);
            // A repeated key keeps the last entry.
            map[std::move(key)] = {item.attribute("md5").value(), std::atoi(item.attribute("size").value())};
        }
    }
    return map.size();
}

} // namespace bench

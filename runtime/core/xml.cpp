/*
 * Wraps pugixml nodes as values for reading XML. One parse makes one shared document, and the
 * values reached through child and children hold that same document, so a node stays valid after
 * its parent value is gone.
 */
#include "runtime/core/xml.h"

#include "runtime/core/error.h"

#include <sstream>

namespace rt {

std::shared_ptr<XmlValue> XmlValue::parse(std::string_view text) {
    auto doc = std::make_shared<pugi::xml_document>();
    // load_buffer works on its own copy, so `text` may go away afterwards. Whitespace-only text is
    // kept only where it is its parent's sole child.
    pugi::xml_parse_result r =
        doc->load_buffer(text.data(), text.size(), pugi::parse_default | pugi::parse_ws_pcdata_single);
    if (!r)
        throw TypeError(std::string("Error #1090: XML parser failure: ") + r.description() + " at offset " +
                            std::to_string(r.offset) + ".",
                        1090);
    pugi::xml_node root = doc->document_element();
    return std::make_shared<XmlValue>(doc, root);
}

// A missing attribute reads as empty text; hasAttribute tells it from one that is present but
// empty.
std::string XmlValue::attribute(std::string_view name) const {
    return node_.attribute(std::string(name).c_str()).value();
}

bool XmlValue::hasAttribute(std::string_view name) const {
    return bool(node_.attribute(std::string(name).c_str()));
}

std::string XmlValue::text() const {
    std::string out;
    // Going below elements only is enough, as text and CDATA nodes have no children.
    forEachDescendant(node_, [&out](pugi::xml_node c) {
        if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) out += c.value();
        return c.type() == pugi::node_element;
    });
    return out;
}

std::shared_ptr<XmlValue> XmlValue::child(std::string_view name) const {
    pugi::xml_node c = node_.child(std::string(name).c_str());
    if (!c) return nullptr;
    return std::make_shared<XmlValue>(doc_, c);
}

std::vector<std::shared_ptr<XmlValue>> XmlValue::children(std::string_view name) const {
    std::vector<std::shared_ptr<XmlValue>> out;
    for (pugi::xml_node c : node_.children()) {
        if (c.type() != pugi::node_element) continue;
        if (!name.empty() && name != c.name()) continue;
        out.push_back(std::make_shared<XmlValue>(doc_, c));
    }
    return out;
}

std::string XmlValue::toXmlString() const {
    std::ostringstream os;
    node_.print(os, "", pugi::format_raw);
    return os.str();
}

} // namespace rt

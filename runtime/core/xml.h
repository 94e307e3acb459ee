#pragma once
// An XML value: a node of a parsed document that keeps its document alive.
#include <pugixml.hpp>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace rt {

class XmlValue {
public:
    // Parses a document; a malformed one raises a type error (number 1090, as the classic runtime).
    static std::shared_ptr<XmlValue> parse(std::string_view text);
    XmlValue(std::shared_ptr<pugi::xml_document> doc, pugi::xml_node node)
        : doc_(std::move(doc)), node_(node) {}

    pugi::xml_node node() const { return node_; }
    const std::shared_ptr<pugi::xml_document>& document() const { return doc_; }
    std::string name() const { return node_.name(); }
    std::string attribute(std::string_view name) const;
    bool hasAttribute(std::string_view name) const;
    std::string text() const; // the text of the node and its descendants
    std::shared_ptr<XmlValue> child(std::string_view name) const;
    std::vector<std::shared_ptr<XmlValue>> children(std::string_view name = {}) const;
    std::string toXmlString() const;

private:
    std::shared_ptr<pugi::xml_document> doc_;
    pugi::xml_node node_;
};

// Visits the nodes below `root` in document order without recursion: documents from
// outside may nest deeper than the stack. `visit(node)` returns whether to go below it;
// it must not remove nodes.
template <class Visit>
void forEachDescendant(pugi::xml_node root, Visit&& visit) {
    pugi::xml_node n = root.first_child();
    while (n) {
        if (visit(n) && n.first_child()) {
            n = n.first_child();
            continue;
        }
        while (n != root && !n.next_sibling())
            n = n.parent();
        if (n == root) return;
        n = n.next_sibling();
    }
}

} // namespace rt

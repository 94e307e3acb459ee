#include "runtime/core/xml.h"

#include <gtest/gtest.h>

namespace {

// Far deeper than a recursive walk survives; what arrives from the network may nest so.
std::string nested(int depth, const std::string& inner) {
    std::string s;
    for (int i = 0; i < depth; ++i)
        s += "<a>";
    s += inner;
    for (int i = 0; i < depth; ++i)
        s += "</a>";
    return s;
}

} // namespace

TEST(Xml, DescendantsInDocumentOrderAndPrunedWhereAsked) {
    auto doc = rt::XmlValue::parse("<r><a><b/><skip><c/></skip></a>t<d/></r>");
    std::string seen;
    rt::forEachDescendant(doc->node(), [&seen](pugi::xml_node n) {
        seen += n.type() == pugi::node_element ? n.name() : "#";
        seen += ' ';
        return std::string_view(n.name()) != "skip";
    });
    EXPECT_EQ(seen, "a b skip # d ");
    rt::forEachDescendant(doc->node().child("d"), [](pugi::xml_node) -> bool { ADD_FAILURE(); return true; });
}

TEST(Xml, TextOfADeeplyNestedDocument) {
    auto doc = rt::XmlValue::parse("<r>x" + nested(200000, "y<![CDATA[z]]>") + "</r>");
    EXPECT_EQ(doc->text(), "xyz");
}

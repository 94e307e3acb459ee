/*
 * Checks that walking an XML tree visits, skips and orders nodes as asked, and that text is
 * gathered from a heavily nested document.
 */
#include "runtime/core/xml.h"
#include "runtime/tests/support/nested_xml.h"

#include <gtest/gtest.h>

using rt::test::nestedXml;

TEST(Xml, DescendantsInDocumentOrderAndPrunedWhereAsked) {
    auto doc = rt::XmlValue::parse("<r><a><b/><skip><c/></skip></a>t<d/></r>");
    std::string seen;
    rt::forEachDescendant(doc->node(), [&seen](pugi::xml_node n) {
        seen += n.type() == pugi::node_element ? n.name() : "#";
        seen += ' ';
        return std::string_view(n.name()) != "skip";
    });
    // skip itself is reported; returning false only keeps its child c out. The # is the text t.
    EXPECT_EQ(seen, "a b skip # d ");
    rt::forEachDescendant(doc->node().child("d"), [](pugi::xml_node) -> bool { ADD_FAILURE(); return true; });
}

TEST(Xml, TextOfADeeplyNestedDocument) {
    auto doc = rt::XmlValue::parse("<r>x" + nestedXml(200000, "y<![CDATA[z]]>") + "</r>");
    EXPECT_EQ(doc->text(), "xyz");
}

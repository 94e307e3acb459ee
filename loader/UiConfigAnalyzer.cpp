/*
 * Builds a new name-to-size table and swaps it into the shared data before reporting completion;
 * an earlier table is replaced, not merged.
 */
#include "loader/UiConfigAnalyzer.h"

#include "runtime/core/xml.h"
#include "runtime/util/text.h"

#include <cmath>

namespace loader {

void UiConfigAnalyzer::analyze(const rt::Value& input) {
    auto table = std::make_shared<rt::ValueMap>();
    try {
        rt::XmlPtr doc = input.xml();
        if (!doc) doc = rt::XmlValue::parse(input.toString());
        for (auto item : doc->node().select_nodes("descendant-or-self::Item")) {
            pugi::xml_node n = item.node();
            if (!n.attribute("name")) continue;
            double size = rt::parseInt(n.attribute("size").value(), 10);
            // A size that is not a number becomes 0, which readModuleFile() takes as no size to
            // test.
            table->set(n.attribute("name").value(), std::isfinite(size) ? int(size) : 0);
        }
    } catch (const std::exception&) {
        // Starting afresh drops rows entered before the failure, so a partial table is not
        // published.
        table = std::make_shared<rt::ValueMap>();
    }
    data = table;
    onAnalyzeComplete();
}

} // namespace loader

using loader::UiConfigAnalyzer;
VORNA_DEFINE_CLASS(UiConfigAnalyzer, "com.brelwick.loader.UiConfigAnalyzer") {
    cls.constructor<rt::Value>().staticVariable("data", &UiConfigAnalyzer::data);
}

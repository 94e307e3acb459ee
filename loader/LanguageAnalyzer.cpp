/*
 * Parses language text into a table and then reports completion; scripts get a map copied from
 * that table at each access.
 */
#include "loader/LanguageAnalyzer.h"

namespace loader {

void LanguageAnalyzer::analyze(const rt::Value& data) {
    // A new object each time, so a table taken over earlier keeps its contents.
    languages = std::make_shared<LanguageTable>(readLanguageFile(textOf(data)));
    onAnalyzeComplete();
}

rt::MapPtr LanguageAnalyzer::languagesMap() const {
    auto map = std::make_shared<rt::ValueMap>();
    for (const auto& [key, text] : *languages)
        map->set(key, text);
    return map;
}

} // namespace loader

using loader::LanguageAnalyzer;
VORNA_DEFINE_CLASS(LanguageAnalyzer, "com.brelwick.loader.LanguageAnalyzer") {
    cls.constructor<rt::Value>().accessor("languages", &LanguageAnalyzer::languagesMap);
}

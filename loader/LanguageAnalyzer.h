#pragma once
// Turns the language file into its table of keys and texts.
#include "loader/DataAnalyzer.h"
#include "loader/LanguageFile.h"

namespace loader {

class LanguageAnalyzer : public DataAnalyzer {
    VORNA_OBJECT(LanguageAnalyzer, DataAnalyzer)
public:
    using DataAnalyzer::DataAnalyzer;
    // Shared with whoever takes the table over, as the language manager does.
    std::shared_ptr<LanguageTable> languages = std::make_shared<LanguageTable>();
    // The file's text (or its bytes); then the completion function is called.
    void analyze(const rt::Value& data) override;
    // A copy of the table, for code that reaches it by name.
    rt::MapPtr languagesMap() const;
};
using LanguageAnalyzerPtr = std::shared_ptr<LanguageAnalyzer>;

} // namespace loader

#pragma once
// Reads the dirty-word file: forbidden name characters, name words and chat words.
#include "loader/DataAnalyzer.h"
#include "loader/DirtyWordFile.h"

namespace loader {

class FilterWordAnalyzer : public DataAnalyzer {
    VORNA_OBJECT(FilterWordAnalyzer, DataAnalyzer)
public:
    using DataAnalyzer::DataAnalyzer;
    DirtyWords lists;
    // The file's text (or its bytes); then the completion function is called.
    void analyze(const rt::Value& data) override;

    std::string unableChar() const { return lists.unableChar; }
    rt::Value nickNames() const { return listValue(lists.nickNames); }
    rt::Value words() const { return listValue(lists.words); }
};
using FilterWordAnalyzerPtr = std::shared_ptr<FilterWordAnalyzer>;

} // namespace loader

#pragma once
// Reads the names library: family names and the given names of each sex.
#include "loader/DataAnalyzer.h"
#include "loader/NamesLibFile.h"

namespace loader {

class NamesLibAnalyzer : public DataAnalyzer {
    VORNA_OBJECT(NamesLibAnalyzer, DataAnalyzer)
public:
    using DataAnalyzer::DataAnalyzer;
    NamesLib lists;
    // The file's text (or its bytes); then the completion function is called.
    void analyze(const rt::Value& data) override;

    rt::Value familyName() const { return listValue(lists.familyName); }
    rt::Value givenNameG() const { return listValue(lists.givenNameG); }
    rt::Value givenNameB() const { return listValue(lists.givenNameB); }
};
using NamesLibAnalyzerPtr = std::shared_ptr<NamesLibAnalyzer>;

} // namespace loader

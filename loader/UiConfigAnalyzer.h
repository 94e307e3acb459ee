#pragma once
// Reads the interface size table: every Item element's name to its size.
#include "loader/DataAnalyzer.h"

namespace loader {

class UiConfigAnalyzer : public DataAnalyzer {
    VORNA_OBJECT(UiConfigAnalyzer, DataAnalyzer)
public:
    using DataAnalyzer::DataAnalyzer;
    // File name to size (int); none until a table was read.
    static inline rt::MapPtr data;
    // XML text (or an XML value). A document that cannot be read gives an empty table.
    void analyze(const rt::Value& input) override;
};

} // namespace loader

/*
 * Parses the word text into its lists, then reports completion; scripts read the result through
 * the three accessors.
 */
#include "loader/FilterWordAnalyzer.h"

namespace loader {

void FilterWordAnalyzer::analyze(const rt::Value& data) {
    // Assigned as a whole, so a second analysis keeps nothing of the first.
    lists = readDirtyWordFile(textOf(data));
    onAnalyzeComplete();
}

} // namespace loader

using loader::FilterWordAnalyzer;
VORNA_DEFINE_CLASS(FilterWordAnalyzer, "com.brelwick.loader.FilterWordAnalyzer") {
    cls.constructor<rt::Value>()
        .accessor("unableChar", &FilterWordAnalyzer::unableChar)
        .accessor("nickNames", &FilterWordAnalyzer::nickNames)
        .accessor("words", &FilterWordAnalyzer::words);
}

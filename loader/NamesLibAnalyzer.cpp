/*
 * Parses the text into lists before reporting completion, so the completion function can already
 * read the new names through the accessors; until then they give the default lists.
 */
#include "loader/NamesLibAnalyzer.h"

namespace loader {

void NamesLibAnalyzer::analyze(const rt::Value& data) {
    lists = readNamesLibFile(textOf(data));
    onAnalyzeComplete();
}

} // namespace loader

using loader::NamesLibAnalyzer;
VORNA_DEFINE_CLASS(NamesLibAnalyzer, "com.brelwick.loader.NamesLibAnalyzer") {
    cls.constructor<rt::Value>()
        .accessor("familyName", &NamesLibAnalyzer::familyName)
        .accessor("givenNameG", &NamesLibAnalyzer::givenNameG)
        .accessor("givenNameB", &NamesLibAnalyzer::givenNameB);
}

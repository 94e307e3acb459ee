#include "loader/DataAnalyzer.h"

namespace loader {

void DataAnalyzer::onAnalyzeComplete() {
    if (completion_.isFunction()) completion_.call({rt::Value(self<DataAnalyzer>())});
    if (analyzeCompleteCall.isFunction()) analyzeCompleteCall.call();
}

void DataAnalyzer::onAnalyzeError() {
    if (analyzeErrorCall.isFunction()) analyzeErrorCall.call();
}

} // namespace loader

using loader::DataAnalyzer;
VORNA_DEFINE_CLASS(DataAnalyzer, "com.brelwick.loader.DataAnalyzer") {
    cls.constructor<rt::Value>()
        .variable("message", &DataAnalyzer::message)
        .variable("analyzeCompleteCall", &DataAnalyzer::analyzeCompleteCall)
        .variable("analyzeErrorCall", &DataAnalyzer::analyzeErrorCall)
        .method("analyze", &DataAnalyzer::analyze)
        .method("onAnalyzeComplete", &DataAnalyzer::onAnalyzeComplete)
        .method("onAnalyzeError", &DataAnalyzer::onAnalyzeError);
}

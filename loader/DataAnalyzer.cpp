/*
 * Reports the end of an analysis to optional callbacks and converts between script values and C++
 * strings. The class definition makes the callbacks and methods reachable by name.
 */
#include "loader/DataAnalyzer.h"

#include "runtime/util/byte_array.h"

namespace loader {

void DataAnalyzer::onAnalyzeComplete() {
    // This callback runs first and receives the analyser itself; the public one after it gets no
    // arguments.
    if (completion_.isFunction()) completion_.call({rt::Value(self<DataAnalyzer>())});
    if (analyzeCompleteCall.isFunction()) analyzeCompleteCall.call();
}

void DataAnalyzer::onAnalyzeError() {
    if (analyzeErrorCall.isFunction()) analyzeErrorCall.call();
}

std::string DataAnalyzer::textOf(const rt::Value& data) {
    if (data.isNullish()) return {};
    // Bytes are tried before the general conversion, so a byte array yields its content as text.
    if (auto bytes = data.bytes()) return bytes->toString();
    return data.toString();
}

rt::Value DataAnalyzer::listValue(const std::vector<std::string>& items) {
    rt::ValueArray out;
    out.reserve(items.size());
    for (const auto& s : items)
        out.emplace_back(s);
    return rt::Value::array(std::move(out));
}

std::vector<std::string> DataAnalyzer::listFrom(const rt::Value& v) {
    std::vector<std::string> out;
    // A value that is not an array gives an empty list. Null items become empty strings to keep
    // positions: "a", null, "b" stays three long.
    if (auto a = v.arrayValue())
        for (const auto& item : *a)
            out.push_back(item.isNullish() ? std::string() : item.toString());
    return out;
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

#pragma once
// The base of the analyzers that turn text files into tables. Subclasses override
// analyze and call onAnalyzeComplete when their table stands.
#include "runtime/core/class_builder.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace loader {

class DataAnalyzer : public rt::Object {
    VORNA_OBJECT(DataAnalyzer, rt::Object)
public:
    // The completion function is called with the analyzer.
    explicit DataAnalyzer(rt::Value completion = {}) : completion_(std::move(completion)) {}

    std::string message;
    rt::Value analyzeCompleteCall;
    rt::Value analyzeErrorCall;

    virtual void analyze(const rt::Value& data) {}
    void onAnalyzeComplete();
    void onAnalyzeError();

    // The data as text: bytes are read as UTF-8, none is the empty text.
    static std::string textOf(const rt::Value& data);
    static rt::Value listValue(const std::vector<std::string>& items);
    static std::vector<std::string> listFrom(const rt::Value& v);

private:
    rt::Value completion_;
};
using DataAnalyzerPtr = std::shared_ptr<DataAnalyzer>;

} // namespace loader

#pragma once
// The base of the analyzers that turn text files into tables. Subclasses override
// analyze and call onAnalyzeComplete when their table stands.
#include "runtime/core/class_builder.h"

#include <functional>
#include <memory>
#include <string>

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

private:
    rt::Value completion_;
};
using DataAnalyzerPtr = std::shared_ptr<DataAnalyzer>;

} // namespace loader

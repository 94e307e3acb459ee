#pragma once
// Stand-ins for another module's definitions, registered by name in the shared space for
// one test and taken out again when the helper goes.
#include "runtime/core/definition_space.h"

#include <memory>
#include <string>
#include <vector>

namespace rt::test {

class HostDefinitions {
public:
    HostDefinitions() = default;
    HostDefinitions(const HostDefinitions&) = delete;
    HostDefinitions& operator=(const HostDefinitions&) = delete;
    ~HostDefinitions();

    // A class of that qualified name whose statics are set by the caller.
    ClassInfo& define(const std::string& name);
    // A class whose static `instance` (or another static) holds the value.
    ClassInfo& defineWithStatic(const std::string& name, const std::string& member, Value value);
    void remove(const std::string& name);

private:
    std::vector<std::pair<std::string, std::unique_ptr<ClassInfo>>> classes_;
};

} // namespace rt::test

#include "runtime/tests/support/host_definitions.h"

namespace rt::test {

HostDefinitions::~HostDefinitions() {
    for (auto& [name, info] : classes_) DefinitionSpace::shared().undefine(name);
}

ClassInfo& HostDefinitions::define(const std::string& name) {
    remove(name);
    auto info = std::make_unique<ClassInfo>(name, &Object::staticClass());
    ClassInfo& ref = *info;
    classes_.emplace_back(name, std::move(info));
    DefinitionSpace::shared().defineClass(ref);
    return ref;
}

ClassInfo& HostDefinitions::defineWithStatic(const std::string& name, const std::string& member, Value value) {
    ClassInfo& info = define(name);
    info.declareStatic(member, std::move(value));
    return info;
}

void HostDefinitions::remove(const std::string& name) {
    // The class itself stays until the helper goes: a value taken from it may still point at it.
    DefinitionSpace::shared().undefine(name);
}

} // namespace rt::test

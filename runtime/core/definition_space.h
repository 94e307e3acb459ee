#pragma once
// Namespaces of loaded definitions. Code modules are loaded into the shared space
// or into a child of it; a child sees its parent's definitions.
#include "runtime/core/object.h"

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

namespace rt {

class DefinitionSpace : public std::enable_shared_from_this<DefinitionSpace> {
public:
    // The application's own space, holding the runtime's and the shell's classes.
    static DefinitionSpace& shared();
    static std::shared_ptr<DefinitionSpace> sharedPtr();
    // A fresh application space (a runtime's): every class of the application, none of
    // the code modules loaded so far.
    static std::shared_ptr<DefinitionSpace> createApplicationSpace();
    // A new space whose lookups fall back to `parent`.
    static std::shared_ptr<DefinitionSpace> createChild(std::shared_ptr<DefinitionSpace> parent);

    std::shared_ptr<DefinitionSpace> parent() const { return parent_; }

    // Looks here first, then in the parent chain.
    bool hasDefinition(std::string_view name) const;
    // Raises the reference error #1065 when no space in the chain has the name.
    Value getDefinition(std::string_view name) const;
    // The class of a definition; null when absent or not a class.
    ClassInfo* findClass(std::string_view name) const;
    ClassInfo& getClass(std::string_view name) const;

    // Defines (or replaces) a name in this space.
    void define(std::string name, Value definition);
    void defineClass(ClassInfo& info);
    // Takes a name out of this space (not its parents); false when it was not here.
    bool undefine(std::string_view name);
    // Moves every class registered since the last call into this space.
    void adoptPendingClasses();
    std::vector<std::string> names() const;

private:
    explicit DefinitionSpace(std::shared_ptr<DefinitionSpace> parent) : parent_(std::move(parent)) {}
    const Value* findLocal(std::string_view name) const;

    std::shared_ptr<DefinitionSpace> parent_;
    std::unordered_map<std::string, Value> definitions_;
};

} // namespace rt

/*
 * Keeps named values in spaces linked by parent pointers and resolves a name by walking from the
 * starting space to the root, so the nearest definition wins. Writes and removals touch just the
 * space they are called on. Adopting drains the queue of newly registered classes, notes them in a
 * process-wide list and defines them here; a fresh application space is filled from that list.
 */
#include "runtime/core/definition_space.h"

#include "runtime/core/error.h"
#include "runtime/util/no_destroy.h"

namespace rt {

namespace {
// Every class registered outside a code module's mapping, in registration order. The
// class records are static objects of the program and its libraries; they stay.
std::vector<ClassInfo*>& applicationClasses() {
    static NoDestroy<std::vector<ClassInfo*>> classes;
    return *classes;
}
} // namespace

std::shared_ptr<DefinitionSpace> DefinitionSpace::createApplicationSpace() {
    std::shared_ptr<DefinitionSpace> s(new DefinitionSpace(nullptr));
    // Adoption comes first because it appends the classes still waiting to the process-wide list,
    // which the loop below then copies in.
    s->adoptPendingClasses();
    for (ClassInfo* c : applicationClasses())
        s->defineClass(*c);
    return s;
}

std::shared_ptr<DefinitionSpace> DefinitionSpace::createChild(std::shared_ptr<DefinitionSpace> parent) {
    return std::shared_ptr<DefinitionSpace>(new DefinitionSpace(std::move(parent)));
}

const Value* DefinitionSpace::findLocal(std::string_view name) const {
    // The returned pointer refers into the map and stays good until the name is removed from this
    // space.
    auto it = definitions_.find(std::string(name));
    return it == definitions_.end() ? nullptr : &it->second;
}

bool DefinitionSpace::hasDefinition(std::string_view name) const {
    for (const DefinitionSpace* s = this; s; s = s->parent_.get())
        if (s->findLocal(name)) return true;
    return false;
}

Value DefinitionSpace::getDefinition(std::string_view name) const {
    for (const DefinitionSpace* s = this; s; s = s->parent_.get())
        if (auto v = s->findLocal(name)) return *v;
    throw undefinedVariable(std::string(name));
}

ClassInfo* DefinitionSpace::findClass(std::string_view name) const {
    for (const DefinitionSpace* s = this; s; s = s->parent_.get())
        if (auto v = s->findLocal(name)) {
            // The nearest definition decides: a value that is not a class gives null even when a
            // parent has a class of that name.
            auto c = v->as<ClassObject>();
            return c ? &c->info() : nullptr;
        }
    return nullptr;
}

ClassInfo& DefinitionSpace::getClass(std::string_view name) const {
    Value v = getDefinition(name);
    auto c = v.as<ClassObject>();
    if (!c) throw TypeError(std::string(name) + " is not a class.", errnum::CoercionFailed);
    return c->info();
}

void DefinitionSpace::define(std::string name, Value definition) {
    definitions_[std::move(name)] = std::move(definition);
}

bool DefinitionSpace::undefine(std::string_view name) {
    return definitions_.erase(std::string(name)) > 0;
}

void DefinitionSpace::defineClass(ClassInfo& info) {
    // The key is the dotted name, so a lookup in the "::" form does not find it.
    define(info.name(), Value(ObjectPtr(info.object())));
}

void DefinitionSpace::adoptPendingClasses() {
    // Only the application's spaces adopt: a code module's classes are taken by its loader.
    for (ClassInfo* c : takePendingClasses()) {
        applicationClasses().push_back(c);
        defineClass(*c);
    }
}

std::vector<std::string> DefinitionSpace::names() const {
    std::vector<std::string> out;
    for (auto& [k, v] : definitions_)
        out.push_back(k);
    return out;
}

} // namespace rt

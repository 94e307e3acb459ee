#pragma once
// Objects reached by name. Every reflected class has one ClassInfo, built once by
// its bind function (see class_builder.h), that lists its base, interfaces,
// constructor, properties in declaration order, methods and static members.
#include "runtime/core/value.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace rt {

class ClassInfo;
class ClassObject;

// A declared type: a primitive name ("int", "uint", "Number", "Boolean", "String",
// "Object", "Array", "*") or the qualified name of a class.
using TypeName = std::string;

struct PropertyInfo {
    enum class Kind { Variable, Accessor };
    std::string name;
    TypeName type;
    Kind kind = Kind::Variable;
    std::function<Value(const Object&)> get;
    std::function<void(Object&, const Value&)> set; // empty for read-only accessors
};

struct MethodInfo {
    std::string name;
    std::function<Value(Object&, Args)> invoke;
};

struct ConstructorInfo {
    std::vector<TypeName> parameters;
    size_t required = 0;
    std::function<ObjectPtr(Args)> construct;
};

class ClassInfo {
public:
    ClassInfo(std::string qualifiedName, const ClassInfo* base);
    ClassInfo(const ClassInfo&) = delete;
    ClassInfo& operator=(const ClassInfo&) = delete;

    // "battle.view.bottom.DockView"
    const std::string& name() const { return name_; }
    // "battle.view.bottom::DockView"; a top-level class gives its bare name.
    const std::string& qualifiedClassName() const { return qualified_; }
    // The part after the last dot.
    std::string shortName() const;
    const ClassInfo* base() const { return base_; }

    // True for this class, any base, or any interface named by them.
    bool is(std::string_view nameOrInterface) const;
    bool isSubclassOf(const ClassInfo& other) const;
    const std::vector<std::string>& interfaces() const { return interfaces_; }

    const PropertyInfo* findProperty(std::string_view name) const;
    const MethodInfo* findMethod(std::string_view name) const;
    // The methods declared by this class itself, by name.
    std::vector<std::string> methodNames() const;
    // Declared variables and accessors, bases first, each class in declaration order.
    std::vector<const PropertyInfo*> describeProperties() const;

    bool constructible() const { return bool(ctor_.construct); }
    const ConstructorInfo& constructor() const { return ctor_; }
    ObjectPtr construct(Args args) const;

    // Static members, looked up on this class only (as the classic runtime does).
    bool hasStatic(std::string_view name) const;
    Value getStatic(std::string_view name) const;
    void setStatic(std::string_view name, Value v);
    // Calls a function stored in a static member; undefined when there is none.
    Value callStatic(std::string_view name, Args args) const;

    // The class as a value (what a definition lookup gives).
    std::shared_ptr<ClassObject> object() const;

    // Building, used by ClassBuilder.
    void addInterface(std::string name) { interfaces_.push_back(std::move(name)); }
    void addProperty(PropertyInfo p);
    void addMethod(MethodInfo m);
    void setConstructor(ConstructorInfo c) { ctor_ = std::move(c); }
    void declareStatic(std::string name, Value initial, std::function<Value()> getter = {},
                       std::function<void(Value)> setter = {});

private:
    struct StaticMember {
        Value value;
        std::function<Value()> getter;
        std::function<void(Value)> setter;
    };
    std::string name_;
    std::string qualified_;
    const ClassInfo* base_;
    std::vector<std::string> interfaces_;
    std::vector<PropertyInfo> properties_;
    std::unordered_map<std::string, size_t> propertyIndex_;
    std::unordered_map<std::string, MethodInfo> methods_;
    std::unordered_map<std::string, StaticMember> statics_;
    ConstructorInfo ctor_;
    mutable std::shared_ptr<ClassObject> object_;
};

class Object : public std::enable_shared_from_this<Object> {
public:
    Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object() = default;

    static const ClassInfo& staticClass();
    virtual const ClassInfo& classInfo() const { return staticClass(); }

    // Declared property, then method (as a bound function), then dynamic member.
    Value get(std::string_view name) const;
    // Declared property by its setter (converting to the declared type), else a dynamic member.
    void set(std::string_view name, Value v);
    Value call(std::string_view name, Args args = {});
    Value call(std::string_view name, std::initializer_list<Value> args);
    bool has(std::string_view name) const;

    std::string qualifiedClassName() const { return classInfo().qualifiedClassName(); }
    bool is(std::string_view nameOrInterface) const { return classInfo().is(nameOrInterface); }

    // Members set on the object that its class does not declare (dynamic classes).
    ValueMap& dynamicMembers() const;

    template <typename T> std::shared_ptr<T> self() {
        return std::static_pointer_cast<T>(shared_from_this());
    }

private:
    mutable std::unique_ptr<ValueMap> dynamic_;
};

// A class as a value: static members by name, construction by call.
class ClassObject : public Object {
public:
    explicit ClassObject(ClassInfo& info) : info_(info) {}
    static const ClassInfo& staticClass();
    const ClassInfo& classInfo() const override { return staticClass(); }
    ClassInfo& info() const { return info_; }
    ObjectPtr construct(Args args) const { return info_.construct(args); }

private:
    ClassInfo& info_;
};

// Converts a value to a declared type for a property write (text "3" to int 3, ...).
Value coerceTo(const TypeName& type, const Value& v);

// Classes built by static initialisers wait here until a definition space takes them.
std::vector<ClassInfo*>& pendingClasses();
// Takes (and clears) what has been registered since the last call.
std::vector<ClassInfo*> takePendingClasses();

} // namespace rt

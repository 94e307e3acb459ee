/*
 * Answers questions about classes and objects by name. Lookups climb from a class to its bases and
 * stop at the first hit, so a derived declaration hides a base one, while static members are
 * looked up on the one class. Object reads, writes and calls consult these records first and then
 * fall back to members stored on the instance. Class records made during static initialisation
 * wait in a queue until a definition space takes them.
 */
#include "runtime/core/object.h"

#include "runtime/core/error.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace rt {

namespace {
// Replaces just the last dot: "battle.view.DockView" becomes "battle.view::DockView", and a name
// without a dot comes back unchanged.
std::string toQualified(const std::string& dotted) {
    auto dot = dotted.rfind('.');
    if (dot == std::string::npos) return dotted;
    return dotted.substr(0, dot) + "::" + dotted.substr(dot + 1);
}
} // namespace

ClassInfo::ClassInfo(std::string qualifiedName, const ClassInfo* base)
    : name_(std::move(qualifiedName)), qualified_(toQualified(name_)), base_(base) {}

std::string ClassInfo::shortName() const {
    auto dot = name_.rfind('.');
    return dot == std::string::npos ? name_ : name_.substr(dot + 1);
}

// A class matches by its dotted, "::" or short name, an interface by its stored name or the part
// after its last dot. Short names ignore the package, so "DockView" matches a class of that name
// in any package. The bases of an interface are not followed; they have to be listed on a class in
// the chain.
bool ClassInfo::is(std::string_view nameOrInterface) const {
    for (const ClassInfo* c = this; c; c = c->base_) {
        if (c->name_ == nameOrInterface || c->qualified_ == nameOrInterface ||
            c->shortName() == nameOrInterface)
            return true;
        for (auto& i : c->interfaces_) {
            if (i == nameOrInterface) return true;
            auto dot = i.rfind('.');
            if (dot != std::string::npos && std::string_view(i).substr(dot + 1) == nameOrInterface)
                return true;
        }
    }
    return false;
}

bool ClassInfo::isSubclassOf(const ClassInfo& other) const {
    for (const ClassInfo* c = this; c; c = c->base_)
        if (c == &other) return true;
    return false;
}

const PropertyInfo* ClassInfo::findProperty(std::string_view name) const {
    std::string key(name);
    for (const ClassInfo* c = this; c; c = c->base_) {
        auto it = c->propertyIndex_.find(key);
        // The pointer refers into a vector, so a later addProperty on that class can invalidate
        // it. Finish building a class before keeping such pointers.
        if (it != c->propertyIndex_.end()) return &c->properties_[it->second];
    }
    return nullptr;
}

std::vector<std::string> ClassInfo::methodNames() const {
    std::vector<std::string> names;
    for (const auto& [name, m] : methods_)
        names.push_back(name);
    // The hash map has no fixed order; sorting makes the result repeatable.
    std::sort(names.begin(), names.end());
    return names;
}

const MethodInfo* ClassInfo::findMethod(std::string_view name) const {
    std::string key(name);
    for (const ClassInfo* c = this; c; c = c->base_) {
        auto it = c->methods_.find(key);
        if (it != c->methods_.end()) return &it->second;
    }
    return nullptr;
}

std::vector<const PropertyInfo*> ClassInfo::describeProperties() const {
    std::vector<const ClassInfo*> chain;
    // Inserting at the front turns the derived-to-base walk into bases first. A property declared
    // again in a derived class is listed twice, as nothing merges the two.
    for (const ClassInfo* c = this; c; c = c->base_)
        chain.insert(chain.begin(), c);
    std::vector<const PropertyInfo*> out;
    for (auto* c : chain)
        for (auto& p : c->properties_)
            out.push_back(&p);
    return out;
}

ObjectPtr ClassInfo::construct(Args args) const {
    if (!ctor_.construct) throw TypeError(name_ + " is not a constructor.", 1007);
    // Only too few arguments are refused here; extra ones are passed on to the constructor
    // function. With two required and one given, the message ends in "Expected 2, got 1."
    if (args.size() < ctor_.required)
        throw ArgumentError("Argument count mismatch on " + name_ + "(). Expected " +
                                std::to_string(ctor_.required) + ", got " + std::to_string(args.size()) + ".",
                            errnum::ArgumentCount);
    return ctor_.construct(args);
}

bool ClassInfo::hasStatic(std::string_view name) const {
    return statics_.count(std::string(name)) != 0;
}

Value ClassInfo::getStatic(std::string_view name) const {
    auto it = statics_.find(std::string(name));
    if (it == statics_.end()) return Value();
    // A getter takes precedence over the stored value. A missing name gives undefined, not an
    // error.
    if (it->second.getter) return it->second.getter();
    return it->second.value;
}

void ClassInfo::setStatic(std::string_view name, Value v) {
    auto it = statics_.find(std::string(name));
    if (it == statics_.end()) {
        // Writing an unknown name creates a plain static member without getter or setter.
        statics_[std::string(name)].value = std::move(v);
        return;
    }
    if (it->second.setter)
        it->second.setter(std::move(v));
    else
        it->second.value = std::move(v);
}

Value ClassInfo::callStatic(std::string_view name, Args args) const {
    Value f = getStatic(name);
    if (!f.isFunction()) return Value();
    return f.call(args);
}

std::shared_ptr<ClassObject> ClassInfo::object() const {
    // Made on first use and then kept, so a class has a single object. Strict equality compares
    // object pointers and relies on that.
    if (!object_) object_ = std::make_shared<ClassObject>(const_cast<ClassInfo&>(*this));
    return object_;
}

void ClassInfo::addProperty(PropertyInfo p) {
    auto it = propertyIndex_.find(p.name);
    if (it != propertyIndex_.end()) {
        // A repeated declaration reuses the old slot, which keeps the index valid and the
        // declaration order unchanged.
        properties_[it->second] = std::move(p);
        return;
    }
    // The index entry is written before the push: size() is then the slot the property will get,
    // and p.name has not been moved away yet.
    propertyIndex_.emplace(p.name, properties_.size());
    properties_.push_back(std::move(p));
}

void ClassInfo::addMethod(MethodInfo m) {
    // The key is copied first because m is moved from in the same statement that uses it.
    std::string key = m.name;
    methods_[key] = std::move(m);
}

void ClassInfo::declareStatic(std::string name, Value initial, std::function<Value()> getter,
                              std::function<void(Value)> setter) {
    statics_[std::move(name)] = StaticMember{std::move(initial), std::move(getter), std::move(setter)};
}

const ClassInfo& Object::staticClass() {
    // The record is never freed, so the base pointers and queue entries that refer to it stay
    // valid until the process ends. The initialiser runs once, so the class is queued once.
    static ClassInfo* info = [] {
        auto* ci = new ClassInfo("Object", nullptr);
        pendingClasses().push_back(ci);
        return ci;
    }();
    return *info;
}

Value Object::get(std::string_view name) const {
    const ClassInfo& ci = classInfo();
    if (auto p = ci.findProperty(name)) return p->get(*this);
    // Reading a method as a value needs an object owned by a shared_ptr; otherwise
    // shared_from_this throws std::bad_weak_ptr.
    if (auto m = ci.findMethod(name)) {
        // A bound method does not keep its object alive.
        std::weak_ptr<Object> weak = std::const_pointer_cast<Object>(shared_from_this());
        auto invoke = m->invoke;
        return Value::function(std::string(name), [weak, invoke](Args args) -> Value {
            auto self = weak.lock();
            // Calling the function after its object has gone gives undefined.
            if (!self) return Value();
            return invoke(*self, args);
        });
    }
    if (dynamic_) return dynamic_->get(name);
    return Value();
}

void Object::set(std::string_view name, Value v) {
    const ClassInfo& ci = classInfo();
    if (auto p = ci.findProperty(name)) {
        if (!p->set)
            throw ReferenceError("Illegal write to read-only property " + std::string(name) + " on " +
                                     ci.qualifiedClassName() + ".",
                                 errnum::ReadOnlyProperty);
        p->set(*this, coerceTo(p->type, v));
        return;
    }
    dynamicMembers().set(name, std::move(v));
}

Value Object::call(std::string_view name, Args args) {
    const ClassInfo& ci = classInfo();
    // A declared method is invoked directly, without building the bound function that get would
    // make. The fallback covers functions held in a property or a dynamic member.
    if (auto m = ci.findMethod(name)) return m->invoke(*this, args);
    Value f = get(name);
    if (f.isFunction()) return f.call(args);
    throw TypeError(std::string(name) + " is not a function.", errnum::NotAFunction);
}

Value Object::call(std::string_view name, std::initializer_list<Value> args) {
    return call(name, Args(args.begin(), args.size()));
}

bool Object::has(std::string_view name) const {
    const ClassInfo& ci = classInfo();
    return ci.findProperty(name) || ci.findMethod(name) || (dynamic_ && dynamic_->has(name));
}

ValueMap& Object::dynamicMembers() const {
    // The map is allocated on first use, even through a const object, so objects without extra
    // members carry just a null pointer.
    if (!dynamic_) dynamic_ = std::make_unique<ValueMap>();
    return *dynamic_;
}

const ClassInfo& ClassObject::staticClass() {
    // Unlike Object, this class is not put in the pending queue.
    static ClassInfo* info = new ClassInfo("Class", &Object::staticClass());
    return *info;
}

// Types not named here, class names among them, pass the value through unconverted and unchecked.
// For "String", null and undefined stay as they are and do not become the words "null" or
// "undefined".
Value coerceTo(const TypeName& type, const Value& v) {
    if (type == "int") return Value(v.toInt());
    if (type == "uint") return Value(v.toUInt());
    if (type == "Number") return Value(v.toNumber());
    if (type == "Boolean") {
        // Markup gives flags as text: only "true" (any case) and non-zero numbers are true.
        if (auto t = v.text()) {
            std::string s = *t;
            for (auto& c : s)
                c = char(std::tolower(static_cast<unsigned char>(c)));
            if (s == "true") return Value(true);
            if (s == "false" || s.empty()) return Value(false);
            // "2" gives true and "0" false; "yes" parses to NaN and gives false, although toBool
            // would call it true.
            double d = textToNumber(s);
            return Value(!std::isnan(d) && d != 0);
        }
        return Value(v.toBool());
    }
    if (type == "String") return v.isNullish() ? v : Value(v.toString());
    return v;
}

std::vector<ClassInfo*>& pendingClasses() {
    // A function-local static exists from its first use, so static initialisers in other source
    // files can register whatever order they run in.
    static std::vector<ClassInfo*> pending;
    return pending;
}

std::vector<ClassInfo*> takePendingClasses() {
    std::vector<ClassInfo*> out;
    // The swap empties the queue, so classes registered later form the next batch.
    out.swap(pendingClasses());
    return out;
}

} // namespace rt

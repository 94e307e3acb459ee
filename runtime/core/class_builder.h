/*
 * Wraps C++ constructors, fields, accessors and methods in callables that work on Value and
 * Object, and stores them in a ClassInfo. VORNA_DEFINE_CLASS builds that ClassInfo once, on the
 * first staticClass() call: it asks for the base's staticClass() first, so a base is described
 * before its subclass whatever order the source files initialise in, then runs bindClass() with a
 * builder. Its static ClassRegistrar forces this during static initialisation and lists the class
 * in pendingClasses(). In a typed call, arguments pass through argAt and fromValue, and a result
 * comes back through toValue.
 */
#pragma once
// The registration DSL: one bind function per class, one line per member.
//
//   class DockView : public Sprite {
//       VORNA_OBJECT(DockView, Sprite)
//   ...
//   VORNA_DEFINE_CLASS(DockView, "battle.view.bottom.DockView") {
//       cls.implements("IManualSize")
//           .constructor<int, std::string>(1)
//           .variable("gap", &DockView::gap)
//           .accessor("width", &DockView::width, &DockView::setWidth)
//           .method("layout", &DockView::layout)
//           .staticMember("COUNT", 0);
//   }
#include "runtime/core/value_traits.h"

#include <tuple>
#include <utility>

namespace rt {

namespace detail {
// A position past the end yields a shared default Value, so a call with too few arguments can
// still convert every parameter. It is static because the returned reference must outlive this
// function.
inline const Value& argAt(Args args, size_t i) {
    static const Value undefinedValue;
    return i < args.size() ? args[i] : undefinedValue;
}

// Pairs parameter types with positions through the index sequence: for int and std::string with
// one argument given, the int comes from args[0] and the string from the default Value. Arguments
// beyond the parameters are ignored. C++ leaves the order of the conversions open, so fromValue
// must not depend on it.
template <typename R, typename... A, typename F> Value invokeWith(F&& f, Args args) {
    return [&]<size_t... I>(std::index_sequence<I...>)->Value {
        if constexpr (std::is_void_v<R>) {
            f(fromValue<A>(argAt(args, I))...);
            return Value();
        } else {
            return toValue(f(fromValue<A>(argAt(args, I))...));
        }
    }
    (std::index_sequence_for<A...>{});
}
} // namespace detail

// Holds a reference to the ClassInfo, which must outlive the builder; the binding calls return the
// builder for chaining. The casts to T inside the stored callables are unchecked, so the Object
// they receive must really be a T.
template <typename T> class ClassBuilder {
public:
    explicit ClassBuilder(ClassInfo& info) : info_(info) {}

    ClassBuilder& implements(std::string interfaceName) {
        info_.addInterface(std::move(interfaceName));
        return *this;
    }

    // A constructor of the given parameter types; the first `required` must be given,
    // the rest default to their types' empty values.
    template <typename... A> ClassBuilder& constructor(size_t required = 0) {
        static_assert(sizeof...(A) <= 13, "constructors take at most 13 values");
        ConstructorInfo c;
        c.parameters = {ValueTraits<Bare<A>>::type()...};
        // Only recorded here: construct does not count its arguments and fills a missing one from
        // the default Value.
        c.required = required;
        c.construct = [](Args args) -> ObjectPtr {
            return [&]<size_t... I>(std::index_sequence<I...>) {
                return std::make_shared<T>(fromValue<A>(detail::argAt(args, I))...);
            }
            (std::index_sequence_for<A...>{});
        };
        info_.setConstructor(std::move(c));
        return *this;
    }

    // A constructor that takes the raw argument list.
    ClassBuilder& constructorWithArgs(std::vector<TypeName> parameters, size_t required = 0) {
        // The parameter list is only a description here; construct passes args on unconverted, so
        // T's constructor must cope with a short list itself.
        ConstructorInfo c;
        c.parameters = std::move(parameters);
        c.required = required;
        c.construct = [](Args args) -> ObjectPtr { return std::make_shared<T>(args); };
        info_.setConstructor(std::move(c));
        return *this;
    }

    template <typename M> ClassBuilder& variable(std::string name, M T::*field) {
        PropertyInfo p;
        p.name = std::move(name);
        p.type = ValueTraits<Bare<M>>::type();
        p.kind = PropertyInfo::Kind::Variable;
        p.get = [field](const Object& o) { return toValue(static_cast<const T&>(o).*field); };
        p.set = [field](Object& o, const Value& v) { static_cast<T&>(o).*field = fromValue<M>(v); };
        info_.addProperty(std::move(p));
        return *this;
    }

    template <typename G> ClassBuilder& accessor(std::string name, G (T::*getter)() const) {
        // The null setter makes Setter std::nullptr_t, so addAccessor leaves PropertyInfo::set
        // unassigned.
        return addAccessor<G>(std::move(name), getter, nullptr);
    }
    template <typename G, typename S>
    ClassBuilder& accessor(std::string name, G (T::*getter)() const, void (T::*setter)(S)) {
        return addAccessor<G>(std::move(name), getter, setter);
    }

    // This overload and the const one wrap the member in the same callable shape, with T& first,
    // so addMethod can handle both. If the member is overloaded in T, the caller must cast to pick
    // one.
    template <typename R, typename... A> ClassBuilder& method(std::string name, R (T::*fn)(A...)) {
        return addMethod<R, A...>(std::move(name),
                                  [fn](T& t, A... a) -> R { return (t.*fn)(std::forward<A>(a)...); });
    }
    template <typename R, typename... A> ClassBuilder& method(std::string name, R (T::*fn)(A...) const) {
        return addMethod<R, A...>(std::move(name),
                                  [fn](T& t, A... a) -> R { return (t.*fn)(std::forward<A>(a)...); });
    }
    // A method that takes the raw argument list.
    ClassBuilder& methodWithArgs(std::string name, Value (T::*fn)(Args)) {
        MethodInfo m;
        m.name = std::move(name);
        // Nothing is padded with default Values here: fn sees exactly the arguments given and must
        // check their number before indexing.
        m.invoke = [fn](Object& o, Args args) { return (static_cast<T&>(o).*fn)(args); };
        info_.addMethod(std::move(m));
        return *this;
    }

    ClassBuilder& staticMember(std::string name, Value initial = Value()) {
        info_.declareStatic(std::move(name), std::move(initial));
        return *this;
    }
    // A static member backed by C++ storage of the class.
    template <typename V> ClassBuilder& staticVariable(std::string name, V* storage) {
        // Each read or write goes to the storage itself, so the pointer must stay valid as long as
        // the class description is used.
        info_.declareStatic(
            std::move(name), Value(), [storage] { return toValue(*storage); },
            [storage](Value v) { *storage = fromValue<V>(v); });
        return *this;
    }
    // A static member read, and written when a setter is given, through functions.
    ClassBuilder& staticAccessor(std::string name, std::function<Value()> getter,
                                 std::function<void(Value)> setter = {}) {
        info_.declareStatic(std::move(name), Value(), std::move(getter), std::move(setter));
        return *this;
    }
    template <typename R, typename... A> ClassBuilder& staticMethod(std::string name, R (*fn)(A...)) {
        // A static method is a static member whose value is a function. The name is copied for
        // both arguments, since moving it into one could empty it before the other is evaluated.
        info_.declareStatic(
            name, Value::function(name, [fn](Args args) { return detail::invokeWith<R, A...>(fn, args); }));
        return *this;
    }

private:
    template <typename G, typename Getter, typename Setter>
    ClassBuilder& addAccessor(std::string name, Getter getter, Setter setter) {
        PropertyInfo p;
        p.name = std::move(name);
        // The declared type follows the getter's result, while writes convert to the setter's
        // parameter type, so a double getter may be paired with an int setter.
        p.type = ValueTraits<Bare<G>>::type();
        p.kind = PropertyInfo::Kind::Accessor;
        p.get = [getter](const Object& o) { return toValue((static_cast<const T&>(o).*getter)()); };
        if constexpr (!std::is_same_v<Setter, std::nullptr_t>) {
            p.set = [setter](Object& o, const Value& v) {
                using S = std::tuple_element_t<0, typename SetterArg<Setter>::type>;
                (static_cast<T&>(o).*setter)(fromValue<S>(v));
            };
        }
        info_.addProperty(std::move(p));
        return *this;
    }

    // Recovers S from a setter's member pointer type. The primary template has no definition, so a
    // setter of another shape fails to compile.
    template <typename S> struct SetterArg;
    template <typename S> struct SetterArg<void (T::*)(S)> { using type = std::tuple<S>; };

    template <typename R, typename... A, typename F> ClassBuilder& addMethod(std::string name, F f) {
        MethodInfo m;
        m.name = std::move(name);
        m.invoke = [f](Object& o, Args args) {
            T& t = static_cast<T&>(o);
            // std::forward<A> moves parameters taken by value, so a string converted from a Value
            // is not copied again, and leaves lvalue references as they are.
            return detail::invokeWith<R, A...>([&](A... a) -> R { return f(t, std::forward<A>(a)...); },
                                               args);
        };
        info_.addMethod(std::move(m));
        return *this;
    }

    ClassInfo& info_;
};

// Queues a class description during static initialisation. The const_cast is allowed because
// VORNA_DEFINE_CLASS creates the ClassInfo with new as a non-const object.
struct ClassRegistrar {
    explicit ClassRegistrar(const ClassInfo& info) {
        pendingClasses().push_back(const_cast<ClassInfo*>(&info));
    }
};

} // namespace rt

// Pasting takes two steps so that __LINE__ expands first: with a value of 40 the result is
// vornaRegistrar40, where a direct ## would give vornaRegistrar__LINE__.
#define VORNA_CONCAT_INNER(a, b) a##b
#define VORNA_CONCAT(a, b) VORNA_CONCAT_INNER(a, b)

// Inside a class body: declares its class description and bind function.
#define VORNA_OBJECT(Type, BaseType)                                                                         \
public:                                                                                                      \
    using Super = BaseType;                                                                                  \
    static const ::rt::ClassInfo& staticClass();                                                             \
    const ::rt::ClassInfo& classInfo() const override {                                                      \
        return staticClass();                                                                                \
    }                                                                                                        \
    static void bindClass(::rt::ClassBuilder<Type>& cls);                                                    \
                                                                                                             \
private:

// At namespace scope in the class's source file, followed by the bind function's body.
#define VORNA_DEFINE_CLASS(Type, QualifiedName)                                                              \
    const ::rt::ClassInfo& Type::staticClass() {                                                             \
        static ::rt::ClassInfo* info = [] {                                                                  \
            auto* ci = new ::rt::ClassInfo(QualifiedName, &Type::Super::staticClass());                      \
            ::rt::ClassBuilder<Type> builder(*ci);                                                           \
            Type::bindClass(builder);                                                                        \
            return ci;                                                                                       \
        }();                                                                                                 \
        return *info;                                                                                        \
    }                                                                                                        \
    static const ::rt::ClassRegistrar VORNA_CONCAT(vornaRegistrar, __LINE__)(Type::staticClass());           \
    void Type::bindClass([[maybe_unused]] ::rt::ClassBuilder<Type>& cls)

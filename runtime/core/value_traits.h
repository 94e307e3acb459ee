/*
 * Turns C++ values into dynamic values and back, with the conversion chosen at compile time from
 * the C++ type. fromValue and toValue strip const and references, pick the matching ValueTraits
 * and forward to its from or to, while type supplies the script type name that goes with it.
 * Scalars and text follow the loose script rules of Value, pointer types hand over shared
 * ownership, and a null pointer becomes script null.
 */
#pragma once
// Conversions between C++ types and Value, used by the registration DSL.
#include "runtime/core/error.h"
#include "runtime/core/object.h"

#include <cmath>
#include <type_traits>

namespace rt {

// The primary template has no body, so using a C++ type without a specialization fails to compile.
// The second parameter is the slot for the enable_if condition of the object pointer case at the
// end.
template <typename T, typename = void> struct ValueTraits;

template <> struct ValueTraits<Value> {
    static Value from(const Value& v) { return v; }
    static Value to(Value v) { return v; }
    static TypeName type() { return "*"; }
};
template <> struct ValueTraits<bool> {
    static bool from(const Value& v) { return v.toBool(); }
    static Value to(bool b) { return b; }
    static TypeName type() { return "Boolean"; }
};
template <> struct ValueTraits<int> {
    static int from(const Value& v) { return v.toInt(); }
    static Value to(int i) { return i; }
    static TypeName type() { return "int"; }
};
template <> struct ValueTraits<unsigned> {
    static unsigned from(const Value& v) { return v.toUInt(); }
    static Value to(unsigned u) { return u; }
    static TypeName type() { return "uint"; }
};
template <> struct ValueTraits<double> {
    static double from(const Value& v) { return v.toNumber(); }
    static Value to(double d) { return d; }
    static TypeName type() { return "Number"; }
};
template <> struct ValueTraits<float> {
    static float from(const Value& v) { return float(v.toNumber()); }
    static Value to(float d) { return double(d); }
    static TypeName type() { return "Number"; }
};
template <> struct ValueTraits<std::string> {
    // null stays null in the classic runtime; here it becomes the empty text.
    static std::string from(const Value& v) { return v.isNullish() ? std::string() : v.toString(); }
    static Value to(std::string s) { return s; }
    static TypeName type() { return "String"; }
};
template <> struct ValueTraits<ArrayPtr> {
    // Undefined and null both give a null pointer, so callers must check the result. Any other
    // value that is not an array raises a type error instead of being wrapped in one.
    static ArrayPtr from(const Value& v) {
        if (v.isNullish()) return nullptr;
        if (auto a = v.arrayValue()) return a;
        throw TypeError("Type Coercion failed: cannot convert " + v.toString() + " to Array.",
                        errnum::CoercionFailed);
    }
    static Value to(ArrayPtr a) { return a ? Value(std::move(a)) : Value(nullptr); }
    static TypeName type() { return "Array"; }
};
template <> struct ValueTraits<MapPtr> {
    // Unlike the array case, a value of another kind gives a null pointer here without an error;
    // the byte, function and XML conversions behave the same way.
    static MapPtr from(const Value& v) { return v.mapValue(); }
    static Value to(MapPtr m) { return m ? Value(std::move(m)) : Value(nullptr); }
    static TypeName type() { return "Object"; }
};
template <> struct ValueTraits<BytesPtr> {
    static BytesPtr from(const Value& v) { return v.bytes(); }
    static Value to(BytesPtr b) { return b ? Value(std::move(b)) : Value(nullptr); }
    static TypeName type() { return "vorna.utils.ByteArray"; }
};
template <> struct ValueTraits<FunctionPtr> {
    static FunctionPtr from(const Value& v) { return v.functionValue(); }
    static Value to(FunctionPtr f) { return f ? Value(std::move(f)) : Value(nullptr); }
    static TypeName type() { return "Function"; }
};
template <> struct ValueTraits<XmlPtr> {
    static XmlPtr from(const Value& v) { return v.xml(); }
    static Value to(XmlPtr x) { return x ? Value(std::move(x)) : Value(nullptr); }
    static TypeName type() { return "XML"; }
};
// Covers shared pointers to Object and its subclasses. The full specializations above win for
// their own pointer types, so the base class test is not applied to them.
template <typename T> struct ValueTraits<std::shared_ptr<T>, std::enable_if_t<std::is_base_of_v<Object, T>>> {
    static std::shared_ptr<T> from(const Value& v) {
        if (v.isNullish()) return nullptr;
        auto o = v.object();
        auto t = std::dynamic_pointer_cast<T>(o);
        // A null result has two causes: the value is not an object at all, or it is an object of
        // an unrelated class. Null itself was handled earlier, so both are errors.
        if (!t)
            throw TypeError("Type Coercion failed: cannot convert " + v.toString() + " to " +
                                T::staticClass().qualifiedClassName() + ".",
                            errnum::CoercionFailed);
        return t;
    }
    // A null pointer is stored as Null, not as an Object kind with an empty pointer, so isNull and
    // isNullish recognise it.
    static Value to(std::shared_ptr<T> o) { return o ? Value(ObjectPtr(std::move(o))) : Value(nullptr); }
    static TypeName type() { return T::staticClass().name(); }
};

// Lets a parameter declared as const std::string& use the traits of std::string; fromValue
// therefore returns by value.
template <typename T> using Bare = std::remove_cvref_t<T>;
template <typename T> Bare<T> fromValue(const Value& v) {
    return ValueTraits<Bare<T>>::from(v);
}
template <typename T> Value toValue(T&& t) {
    return ValueTraits<Bare<T>>::to(std::forward<T>(t));
}

} // namespace rt

#pragma once
// The dynamic value that crosses module boundaries: what a member read by name
// gives, what a reflected call takes, what a key/value store keeps.
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

namespace rt {

class Object;
class ByteArray;
class XmlValue;
class Value;
class ValueMap;

using ObjectPtr = std::shared_ptr<Object>;
using ValueArray = std::vector<Value>;
using ArrayPtr = std::shared_ptr<ValueArray>;
using MapPtr = std::shared_ptr<ValueMap>;
using BytesPtr = std::shared_ptr<ByteArray>;
using XmlPtr = std::shared_ptr<XmlValue>;
using Args = std::span<const Value>;
using NativeFunction = std::function<Value(Args)>;

struct Undefined {
    bool operator==(const Undefined&) const = default;
};
struct Null {
    bool operator==(const Null&) const = default;
};

// A date as milliseconds since the epoch (UTC).
struct Date {
    double epochMs = 0;
    bool operator==(const Date&) const = default;
};

// A callable value. Functions compare by identity.
class FunctionValue {
public:
    FunctionValue(std::string name, NativeFunction fn);
    Value call(Args args) const;
    const std::string& name() const { return name_; }

private:
    std::string name_;
    NativeFunction fn_;
};
using FunctionPtr = std::shared_ptr<const FunctionValue>;

class Value {
public:
    enum class Kind {
        Undefined,
        Null,
        Bool,
        Int,
        UInt,
        Number,
        Text,
        Object,
        Function,
        Array,
        Map,
        Bytes,
        Date,
        Xml
    };

    Value() = default;
    Value(const Value&) = default;
    Value(Value&&) noexcept = default;
    Value& operator=(const Value&) = default;
    Value& operator=(Value&&) noexcept = default;
    // Arrays and maps are taken apart without recursion: a stored graph nested
    // thousands deep (through references) would otherwise overflow the stack on release.
    ~Value() {
        if (v_.index() == size_t(Kind::Array) || v_.index() == size_t(Kind::Map)) releaseContainer();
    }
    Value(Undefined) {}
    Value(Null v) : v_(v) {}
    Value(std::nullptr_t) : v_(Null{}) {}
    Value(bool b) : v_(b) {}
    Value(int i) : v_(int32_t(i)) {}
    Value(unsigned u) : v_(uint32_t(u)) {}
    Value(double d) : v_(d) {}
    Value(const char* s) : v_(std::string(s)) {}
    Value(std::string s) : v_(std::move(s)) {}
    Value(std::string_view s) : v_(std::string(s)) {}
    Value(ObjectPtr o);
    // Types that may be incomplete here are ruled out before the base test looks at them.
    template <typename T>
        requires(!std::is_same_v<T, ByteArray>) && (!std::is_same_v<T, XmlValue>) && (!std::is_same_v<T, ValueMap>) &&
                std::is_base_of_v<Object, T>
    Value(std::shared_ptr<T> o) : Value(ObjectPtr(std::move(o))) {}
    Value(FunctionPtr f);
    Value(ArrayPtr a);
    Value(MapPtr m);
    Value(BytesPtr b);
    Value(Date d) : v_(d) {}
    Value(XmlPtr x);

    static Value function(std::string name, NativeFunction fn);
    static Value array(ValueArray items = {});
    static Value map();

    Kind kind() const { return Kind(v_.index()); }
    bool isUndefined() const { return kind() == Kind::Undefined; }
    bool isNull() const { return kind() == Kind::Null; }
    bool isNullish() const { return isUndefined() || isNull(); }
    bool isBool() const { return kind() == Kind::Bool; }
    bool isNumeric() const { return kind() == Kind::Int || kind() == Kind::UInt || kind() == Kind::Number; }
    bool isText() const { return kind() == Kind::Text; }
    bool isObject() const { return kind() == Kind::Object; }
    bool isFunction() const { return kind() == Kind::Function; }
    bool isArray() const { return kind() == Kind::Array; }
    bool isMap() const { return kind() == Kind::Map; }
    bool isBytes() const { return kind() == Kind::Bytes; }
    bool isDate() const { return kind() == Kind::Date; }
    bool isXml() const { return kind() == Kind::Xml; }

    // Conversions with the classic script rules (text "12" is 12, NaN is false, ...).
    bool toBool() const;
    double toNumber() const;
    int32_t toInt() const;
    uint32_t toUInt() const;
    std::string toString() const;

    // Typed access; null when the value holds another kind.
    const std::string* text() const { return std::get_if<std::string>(&v_); }
    ObjectPtr object() const;
    template <typename T> std::shared_ptr<T> as() const { return std::dynamic_pointer_cast<T>(object()); }
    FunctionPtr functionValue() const;
    ArrayPtr arrayValue() const;
    MapPtr mapValue() const;
    BytesPtr bytes() const;
    XmlPtr xml() const;
    const Date* date() const { return std::get_if<Date>(&v_); }

    // Calls a function value; calling anything else raises a type error.
    Value call(Args args = {}) const;
    Value call(std::initializer_list<Value> args) const;

    // Member access by name on objects and maps; undefined elsewhere.
    Value get(std::string_view name) const;
    void set(std::string_view name, Value v) const;

    // Identity for objects, functions, arrays, maps and byte buffers; value for the rest
    // (numbers of different kinds compare by value).
    bool strictEquals(const Value& other) const;
    bool operator==(const Value& other) const { return strictEquals(other); }

private:
    void releaseContainer() noexcept;

    std::variant<Undefined, Null, bool, int32_t, uint32_t, double, std::string, ObjectPtr, FunctionPtr,
                 ArrayPtr, MapPtr, BytesPtr, Date, XmlPtr>
        v_;
};

// A plain map of values that keeps its keys in insertion order.
class ValueMap {
public:
    bool has(std::string_view key) const;
    Value get(std::string_view key) const;
    void set(std::string_view key, Value v);
    bool remove(std::string_view key);
    size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    void clear();
    const std::vector<std::pair<std::string, Value>>& entries() const { return entries_; }

private:
    // Looked up by views, so that a read builds no key.
    struct KeyHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
    };
    std::vector<std::pair<std::string, Value>> entries_;
    std::unordered_map<std::string, size_t, KeyHash, std::equal_to<>> index_;
};

// The classic script text of a number: integers without a fraction, "NaN", "Infinity".
std::string numberToText(double d);
// The classic script number of a text: blank is 0, anything unparsable is NaN.
double textToNumber(std::string_view s);
const char* kindName(Value::Kind k);

} // namespace rt

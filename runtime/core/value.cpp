/*
 * Implements the runtime's variant value: conversions between kinds, access and calls by name,
 * strict equality, and the insertion-ordered map behind map values. Integer conversion and numeric
 * comparison go through toNumber, which leaves text to textToNumber; numberToText is the way back.
 * Arrays, maps and objects are held by shared pointer, so copies of a value see each other's
 * changes. Releasing nested containers goes through a per-thread queue, which keeps the stack
 * flat.
 */
#include "runtime/core/value.h"

#include "runtime/core/error.h"
#include "runtime/core/object.h"
#include "runtime/core/xml.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace rt {

FunctionValue::FunctionValue(std::string name, NativeFunction fn)
    : name_(std::move(name)), fn_(std::move(fn)) {}

Value FunctionValue::call(Args args) const {
    // An empty native function is allowed and returns undefined.
    return fn_ ? fn_(args) : Value();
}

// A null pointer is stored as Null, so a value of kind Object always has an object behind it. The
// conversions below dereference without a check because of this, and the five pointer constructors
// that follow keep the same rule.
Value::Value(ObjectPtr o) {
    if (o)
        v_ = std::move(o);
    else
        v_ = Null{};
}
Value::Value(FunctionPtr f) {
    if (f)
        v_ = std::move(f);
    else
        v_ = Null{};
}
Value::Value(ArrayPtr a) {
    if (a)
        v_ = std::move(a);
    else
        v_ = Null{};
}
Value::Value(MapPtr m) {
    if (m)
        v_ = std::move(m);
    else
        v_ = Null{};
}
Value::Value(BytesPtr b) {
    if (b)
        v_ = std::move(b);
    else
        v_ = Null{};
}
Value::Value(XmlPtr x) {
    if (x)
        v_ = std::move(x);
    else
        v_ = Null{};
}

namespace {
// Containers whose last holder went while a release was already under way; the
// outermost release frees them one by one, so the stack never grows with the nesting.
thread_local std::vector<std::shared_ptr<void>>* pendingRelease = nullptr;

// A count of one means that dropping this pointer would destroy the container; with other holders
// left, an ordinary release is enough.
template <typename T> bool lastHolder(const std::shared_ptr<T>& p) {
    return p && p.use_count() == 1;
}
} // namespace

// Take array A holding B, which holds C. Resetting A reaches B's release, which finds the queue in
// place and just adds B; the loop then frees B, which adds C, and then C. However deep the
// nesting, destruction goes only one level at a time.
void Value::releaseContainer() noexcept {
    std::shared_ptr<void> last;
    if (auto* a = std::get_if<ArrayPtr>(&v_); a && lastHolder(*a))
        last = std::move(*a);
    else if (auto* m = std::get_if<MapPtr>(&v_); m && lastHolder(*m))
        last = std::move(*m);
    if (!last) return;
    if (pendingRelease) {
        pendingRelease->push_back(std::move(last));
        return;
    }
    std::vector<std::shared_ptr<void>> pending;
    pendingRelease = &pending;
    last.reset(); // its elements that are last holders land in `pending`
    while (!pending.empty()) {
        // The entry is moved out and popped before it is freed, because freeing it can push to
        // this same vector and reallocate it.
        std::shared_ptr<void> next = std::move(pending.back());
        pending.pop_back();
        next.reset();
    }
    // Cleared only after the queue is empty, so releases during the loop are still queued. It must
    // be cleared before returning, since it points to a local vector.
    pendingRelease = nullptr;
}

Value Value::function(std::string name, NativeFunction fn) {
    return Value(std::make_shared<const FunctionValue>(std::move(name), std::move(fn)));
}
Value Value::array(ValueArray items) {
    return Value(std::make_shared<ValueArray>(std::move(items)));
}
Value Value::map() {
    return Value(std::make_shared<ValueMap>());
}

// Gives null when the value holds another kind, so callers can test the result instead of checking
// the kind first. The five accessors that follow work the same way.
ObjectPtr Value::object() const {
    if (auto p = std::get_if<ObjectPtr>(&v_)) return *p;
    return nullptr;
}
FunctionPtr Value::functionValue() const {
    if (auto p = std::get_if<FunctionPtr>(&v_)) return *p;
    return nullptr;
}
ArrayPtr Value::arrayValue() const {
    if (auto p = std::get_if<ArrayPtr>(&v_)) return *p;
    return nullptr;
}
MapPtr Value::mapValue() const {
    if (auto p = std::get_if<MapPtr>(&v_)) return *p;
    return nullptr;
}
BytesPtr Value::bytes() const {
    if (auto p = std::get_if<BytesPtr>(&v_)) return *p;
    return nullptr;
}
XmlPtr Value::xml() const {
    if (auto p = std::get_if<XmlPtr>(&v_)) return *p;
    return nullptr;
}

bool Value::toBool() const {
    switch (kind()) {
    case Kind::Undefined:
    case Kind::Null:
        return false;
    case Kind::Bool:
        return std::get<bool>(v_);
    case Kind::Int:
        return std::get<int32_t>(v_) != 0;
    case Kind::UInt:
        return std::get<uint32_t>(v_) != 0;
    case Kind::Number: {
        double d = std::get<double>(v_);
        // NaN needs its own test because NaN != 0 is true.
        return d != 0 && !std::isnan(d);
    }
    case Kind::Text:
        // Any non-empty text is true, including "false" and "0"; coerceTo reads such text
        // differently for Boolean properties.
        return !std::get<std::string>(v_).empty();
    default:
        // The remaining kinds are true whatever they contain, even an empty array.
        return true;
    }
}

// Undefined gives NaN but null gives 0. Objects, arrays and the other kinds without a number also
// give NaN; no text conversion is tried on them.
double Value::toNumber() const {
    switch (kind()) {
    case Kind::Undefined:
        return std::numeric_limits<double>::quiet_NaN();
    case Kind::Null:
        return 0;
    case Kind::Bool:
        return std::get<bool>(v_) ? 1 : 0;
    case Kind::Int:
        return std::get<int32_t>(v_);
    case Kind::UInt:
        return std::get<uint32_t>(v_);
    case Kind::Number:
        return std::get<double>(v_);
    case Kind::Text:
        return textToNumber(std::get<std::string>(v_));
    case Kind::Date:
        return std::get<Date>(v_).epochMs;
    default:
        return std::numeric_limits<double>::quiet_NaN();
    }
}

namespace {
// ToInt32 of the classic script: modulo 2^32, NaN and infinities give 0.
uint32_t wrap32(double d) {
    if (!std::isfinite(d)) return 0;
    double t = std::trunc(d);
    // fmod keeps the sign of its first operand, so a negative remainder is shifted up into 0 to
    // 2^32 - 1, where the cast is defined. For example, -1 becomes 4294967295, and 4294967298
    // becomes 2.
    double m = std::fmod(t, 4294967296.0);
    if (m < 0) m += 4294967296.0;
    return uint32_t(m);
}
} // namespace

int32_t Value::toInt() const {
    if (kind() == Kind::Int) return std::get<int32_t>(v_);
    // The upper half of the unsigned range turns negative: 3000000000 gives -1294967296.
    return int32_t(wrap32(toNumber()));
}

uint32_t Value::toUInt() const {
    if (kind() == Kind::UInt) return std::get<uint32_t>(v_);
    return wrap32(toNumber());
}

std::string Value::toString() const {
    switch (kind()) {
    case Kind::Undefined:
        return "undefined";
    case Kind::Null:
        return "null";
    case Kind::Bool:
        return std::get<bool>(v_) ? "true" : "false";
    case Kind::Int:
        return std::to_string(std::get<int32_t>(v_));
    case Kind::UInt:
        return std::to_string(std::get<uint32_t>(v_));
    case Kind::Number:
        return numberToText(std::get<double>(v_));
    case Kind::Text:
        return std::get<std::string>(v_);
    case Kind::Object: {
        auto& o = std::get<ObjectPtr>(v_);
        // The check lets objects without a toString member fall through to the "[object Name]"
        // form; calling straight away would throw. The result can be of any kind, so it is
        // converted in turn.
        if (o->has("toString")) return o->call("toString").toString();
        return "[object " + o->classInfo().shortName() + "]";
    }
    case Kind::Function:
        return "function Function() {}";
    case Kind::Array: {
        // Arrays nested past any real use (or holding themselves) join as empty, and one
        // join visits at most a million elements (arrays that share their parts would
        // otherwise take time exponential in their depth), so a stored graph can take
        // neither the stack nor the loop.
        static thread_local int joinDepth = 0;
        static thread_local size_t joinBudget = 0;
        if (joinDepth >= 64) return "";
        // Nested joins on this thread share one budget, and only the outermost call refills it.
        if (joinDepth == 0) joinBudget = size_t{1} << 20;
        // The destructor lowers the depth even when an element's toString throws. Otherwise later
        // joins would start too deep and in the end return empty text.
        struct Nest {
            Nest() { ++joinDepth; }
            ~Nest() { --joinDepth; }
        } nest;
        std::string out;
        auto& a = *std::get<ArrayPtr>(v_);
        for (size_t i = 0; i < a.size(); ++i) {
            // When the budget runs out, the text built so far is returned.
            if (joinBudget == 0) break;
            --joinBudget;
            if (i) out += ",";
            // Null and undefined add no text but keep their comma: 1, null, 3 joins as "1,,3".
            if (!a[i].isNullish()) out += a[i].toString();
        }
        return out;
    }
    case Kind::Map:
        return "[object Object]";
    case Kind::Bytes:
        return "[object ByteArray]";
    case Kind::Date:
        // A date reads as its millisecond count, not as calendar text.
        return numberToText(std::get<Date>(v_).epochMs);
    case Kind::Xml: {
        auto& x = *std::get<XmlPtr>(v_);
        // Simple content reads as its text, as the classic runtime does.
        bool simple = true;
        // One element child is enough to make the content complex, and then the markup is returned
        // instead of the text.
        for (pugi::xml_node c : x.node().children())
            if (c.type() == pugi::node_element) simple = false;
        return simple ? x.text() : x.toXmlString();
    }
    }
    return {};
}

Value Value::call(Args args) const {
    // This local pointer keeps the function alive during the call, even if the call overwrites
    // this value.
    auto f = functionValue();
    if (!f) throw TypeError(toString() + " is not a function.", errnum::NotAFunction);
    return f->call(args);
}

Value Value::call(std::initializer_list<Value> args) const {
    return call(Args(args.begin(), args.size()));
}

// Reading a name on a kind other than object or map gives undefined, while set throws a TypeError
// there.
Value Value::get(std::string_view name) const {
    if (auto o = object()) return o->get(name);
    if (auto m = mapValue()) return m->get(name);
    return Value();
}

// Const because the write goes to the shared object or map, not to this handle; other values
// holding the same pointer see it.
void Value::set(std::string_view name, Value v) const {
    if (auto o = object())
        o->set(name, std::move(v));
    else if (auto m = mapValue())
        m->set(name, std::move(v));
    else
        throw TypeError("Cannot set " + std::string(name) + " on " + toString() + ".",
                        errnum::PropertyNotFound);
}

bool Value::strictEquals(const Value& other) const {
    // Numeric kinds are compared by value across kinds, so int 3 equals Number 3. NaN is not equal
    // to itself.
    if (isNumeric() && other.isNumeric()) return toNumber() == other.toNumber();
    if (kind() != other.kind()) return false;
    switch (kind()) {
    case Kind::Undefined:
    case Kind::Null:
        return true;
    case Kind::Bool:
        return std::get<bool>(v_) == std::get<bool>(other.v_);
    case Kind::Text:
        return std::get<std::string>(v_) == std::get<std::string>(other.v_);
    case Kind::Object:
        // Objects and the other kinds held by pointer are equal only when they are the same
        // instance; two arrays with equal elements are not.
        return std::get<ObjectPtr>(v_) == std::get<ObjectPtr>(other.v_);
    case Kind::Function:
        return std::get<FunctionPtr>(v_) == std::get<FunctionPtr>(other.v_);
    case Kind::Array:
        return std::get<ArrayPtr>(v_) == std::get<ArrayPtr>(other.v_);
    case Kind::Map:
        return std::get<MapPtr>(v_) == std::get<MapPtr>(other.v_);
    case Kind::Bytes:
        return std::get<BytesPtr>(v_) == std::get<BytesPtr>(other.v_);
    case Kind::Date:
        return std::get<Date>(v_) == std::get<Date>(other.v_);
    case Kind::Xml:
        return std::get<XmlPtr>(v_) == std::get<XmlPtr>(other.v_);
    default:
        return false;
    }
}

bool ValueMap::has(std::string_view key) const {
    return index_.find(key) != index_.end();
}

Value ValueMap::get(std::string_view key) const {
    auto it = index_.find(key);
    // The index holds positions in entries_, so the two must change together.
    return it == index_.end() ? Value() : entries_[it->second].second;
}

void ValueMap::set(std::string_view key, Value v) {
    auto it = index_.find(key);
    if (it != index_.end()) {
        // Overwriting keeps the key at its original position in the order.
        entries_[it->second].second = std::move(v);
        return;
    }
    std::string k(key);
    // The position is read before the append, when size() is still the slot the new entry will
    // take.
    index_.emplace(k, entries_.size());
    entries_.emplace_back(std::move(k), std::move(v));
}

bool ValueMap::remove(std::string_view key) {
    auto it = index_.find(key);
    if (it == index_.end()) return false;
    size_t at = it->second;
    entries_.erase(entries_.begin() + long(at));
    index_.erase(it);
    // Entries behind the removed one moved down by one, so their positions must follow. Removing a
    // from a, b, c at 0, 1, 2 leaves b at 0 and c at 1. The cost grows with the size of the map.
    for (auto& [k, i] : index_)
        if (i > at) --i;
    return true;
}

void ValueMap::clear() {
    entries_.clear();
    index_.clear();
}

std::string numberToText(double d) {
    if (std::isnan(d)) return "NaN";
    if (std::isinf(d)) return d > 0 ? "Infinity" : "-Infinity";
    // This also catches negative zero, which would otherwise print with a minus sign.
    if (d == 0) return "0";
    // Whole numbers below 1e21 are written out in full: 1e20 gives a 1 and twenty zeros, where the
    // shortest form would use an exponent. A sign and at most 21 digits fit the buffer.
    if (std::trunc(d) == d && std::fabs(d) < 1e21) {
        char buf[32];
        auto r = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::fixed, 0);
        return std::string(buf, r.ptr);
    }
    char buf[64];
    // Without a format, to_chars writes the shortest text that reads back as the same double, such
    // as "0.1".
    auto r = std::to_chars(buf, buf + sizeof buf, d);
    return std::string(buf, r.ptr);
}

double textToNumber(std::string_view s) {
    auto isSpace = [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
    };
    while (!s.empty() && isSpace(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isSpace(s.back()))
        s.remove_suffix(1);
    // Empty or blank text counts as 0, not NaN.
    if (s.empty()) return 0;
    if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        uint64_t v = 0;
        auto r = std::from_chars(s.data() + 2, s.data() + s.size(), v, 16);
        // The whole text has to be hex digits that fit 64 bits: "0x1F" gives 31, while "0x1G" or a
        // longer number gives NaN.
        if (r.ec != std::errc() || r.ptr != s.data() + s.size())
            return std::numeric_limits<double>::quiet_NaN();
        return double(v);
    }
    std::string_view body = s;
    bool negative = false;
    // The sign is taken off by hand because from_chars does not accept a leading plus.
    if (body.front() == '+' || body.front() == '-') {
        negative = body.front() == '-';
        body.remove_prefix(1);
    }
    if (body == "Infinity") return negative ? -INFINITY : INFINITY;
    double v = 0;
    auto r = std::from_chars(body.data(), body.data() + body.size(), v);
    // Parsing must reach the end of the text, so "12px" is NaN and not 12.
    if (r.ec != std::errc() || r.ptr != body.data() + body.size())
        return std::numeric_limits<double>::quiet_NaN();
    return negative ? -v : v;
}

const char* kindName(Value::Kind k) {
    // The kind's numeric value indexes this table without a bounds check, so its order must match
    // Value::Kind and a new kind needs its name at the same place.
    static const char* names[] = {"undefined", "null",      "Boolean", "int",      "uint",
                                  "Number",    "String",    "Object",  "Function", "Array",
                                  "Object",    "ByteArray", "Date",    "XML"};
    return names[int(k)];
}

} // namespace rt

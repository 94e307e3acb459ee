/*
 * Turns a value into a flat byte string and back, and makes deep copies by running one after the
 * other. The writer puts out a four-byte mark, then one tag byte per value followed by its
 * payload, recursing into arrays, maps and objects. Both sides number containers and buffers in
 * the order they first meet them, so a repeated one can be stored as an index. That numbering is
 * not written down, so the writer and the reader must register the same things at the same
 * moments.
 */
#include "runtime/store/value_codec.h"

#include "runtime/core/error.h"
#include "runtime/core/object.h"
#include "runtime/core/xml.h"
#include "runtime/io/files.h"
#include "runtime/util/byte_array.h"

#include <bit>
#include <cstring>
#include <unordered_map>

namespace rt {

namespace {

constexpr uint8_t kMagic[4] = {'V', 'K', 'V', '1'};
// The outermost value is at depth 0, so depths 0 to 512 are read and a value at depth 513 is
// refused, which bounds the reader's recursion.
constexpr int kMaxDepth = 512;

// These numbers are the bytes in stored data, so a changed or reused one would make existing
// stores read wrongly; a new kind needs a new number.
enum Tag : uint8_t {
    TUndefined = 0,
    TNull = 1,
    TFalse = 2,
    TTrue = 3,
    TInt = 4,
    TUInt = 5,
    TNumber = 6,
    TText = 7,
    TArray = 8,
    TMap = 9,
    TBytes = 10,
    TDate = 11,
    TXml = 12,
    TRef = 13, // an array, map or buffer written before, by its index
};

class Writer {
public:
    std::vector<uint8_t> out;

    void u8(uint8_t b) { out.push_back(b); }
    void u32(uint32_t v) {
        for (int s = 24; s >= 0; s -= 8)
            out.push_back(uint8_t(v >> s));
    }
    void f64(double d) {
        uint64_t bits = std::bit_cast<uint64_t>(d);
        for (int s = 56; s >= 0; s -= 8)
            out.push_back(uint8_t(bits >> s));
    }
    // The length counts bytes, not characters, and no terminator follows: "ab" becomes 00 00 00 02
    // 61 62.
    void text(std::string_view s) {
        u32(uint32_t(s.size()));
        out.insert(out.end(), s.begin(), s.end());
    }

    // True when the shared thing was written before (a reference went out instead).
    bool seen(const void* p) {
        // The size is taken before the insertion, so the first thing gets 0, the next 1, and a
        // repeat leaves the map unchanged. Callers ask before writing any content, which is what
        // lets a cycle find its own start: an array holding only itself is TArray, count 1, TRef,
        // index 0.
        auto [it, fresh] = refs_.try_emplace(p, uint32_t(refs_.size()));
        if (fresh) return false;
        u8(TRef);
        u32(it->second);
        return true;
    }

    void mapEntries(const std::vector<std::pair<std::string, Value>>& entries) {
        // The count precedes the entries, so functions are left out of it in a pass of their own;
        // with three entries of which one is a function, 2 goes out.
        uint32_t n = 0;
        for (auto& [k, v] : entries)
            if (!v.isFunction()) ++n;
        u32(n);
        for (auto& [k, v] : entries) {
            if (v.isFunction()) continue;
            text(k);
            value(v);
        }
    }

    void value(const Value& v) {
        switch (v.kind()) {
        case Value::Kind::Undefined:
        // In an array a function keeps its place as undefined, so later items hold their indices;
        // map entries never get here with one.
        case Value::Kind::Function:
            u8(TUndefined);
            break;
        case Value::Kind::Null:
            u8(TNull);
            break;
        case Value::Kind::Bool:
            u8(v.toBool() ? TTrue : TFalse);
            break;
        case Value::Kind::Int:
            u8(TInt);
            u32(uint32_t(v.toInt()));
            break;
        case Value::Kind::UInt:
            u8(TUInt);
            u32(v.toUInt());
            break;
        case Value::Kind::Number:
            u8(TNumber);
            f64(v.toNumber());
            break;
        case Value::Kind::Text:
            u8(TText);
            text(*v.text());
            break;
        case Value::Kind::Date:
            u8(TDate);
            f64(v.date()->epochMs);
            break;
        case Value::Kind::Xml:
            // The markup, not the text form: simple content reads as its text alone,
            // which would not parse as XML when the store is read again.
            u8(TXml);
            text(v.xml()->toXmlString());
            break;
        case Value::Kind::Bytes: {
            auto b = v.bytes();
            if (seen(b.get())) break;
            u8(TBytes);
            u32(uint32_t(b->length()));
            out.insert(out.end(), b->data(), b->data() + b->length());
            break;
        }
        case Value::Kind::Array: {
            auto a = v.arrayValue();
            if (seen(a.get())) break;
            u8(TArray);
            u32(uint32_t(a->size()));
            for (auto& item : *a)
                value(item);
            break;
        }
        case Value::Kind::Map: {
            auto m = v.mapValue();
            if (seen(m.get())) break;
            u8(TMap);
            mapEntries(m->entries());
            break;
        }
        case Value::Kind::Object: {
            auto o = v.object();
            if (seen(o.get())) break;
            u8(TMap);
            std::vector<std::pair<std::string, Value>> entries;
            // Only plain variables are taken from the class, ahead of the dynamic members; the tag
            // is that of a map, so nothing in the bytes tells an object from one.
            for (auto* p : o->classInfo().describeProperties())
                if (p->kind == PropertyInfo::Kind::Variable) entries.emplace_back(p->name, p->get(*o));
            for (auto& e : o->dynamicMembers().entries())
                entries.push_back(e);
            mapEntries(entries);
            break;
        }
        }
    }

private:
    std::unordered_map<const void*, uint32_t> refs_;
};

class Reader {
public:
    explicit Reader(std::span<const uint8_t> in) : in_(in) {}

    [[noreturn]] static void bad(const char* why) {
        throw IOError(std::string("File I/O Error: malformed stored value (") + why + ").", errnum::FileIO);
    }
    // Comparing with what remains, rather than adding n to pos_, cannot overflow, and pos_ never
    // passes the end because each read checks first.
    void need(size_t n) const {
        if (in_.size() - pos_ < n) bad("truncated");
    }
    uint8_t u8() {
        need(1);
        return in_[pos_++];
    }
    uint32_t u32() {
        need(4);
        uint32_t v = (uint32_t(in_[pos_]) << 24) | (uint32_t(in_[pos_ + 1]) << 16) |
                     (uint32_t(in_[pos_ + 2]) << 8) | uint32_t(in_[pos_ + 3]);
        pos_ += 4;
        return v;
    }
    double f64() {
        need(8);
        uint64_t bits = 0;
        for (int i = 0; i < 8; ++i)
            bits = (bits << 8) | in_[pos_ + i];
        pos_ += 8;
        return std::bit_cast<double>(bits);
    }
    std::string text() {
        uint32_t n = u32();
        need(n);
        std::string s(reinterpret_cast<const char*>(in_.data() + pos_), n);
        pos_ += n;
        return s;
    }
    // Every element takes at least one byte, so a count can never exceed what is left.
    uint32_t count() {
        uint32_t n = u32();
        need(n);
        return n;
    }
    bool atEnd() const { return pos_ == in_.size(); }
    // A value that is given up on may already hold cycles through references; nobody
    // else can reach it to break them.
    void discard() {
        for (Value& v : refs_) {
            if (auto a = v.arrayValue()) a->clear();
            if (auto m = v.mapValue()) m->clear();
        }
        refs_.clear();
    }

    Value value(int depth) {
        if (depth > kMaxDepth) bad("nested too deeply");
        uint8_t tag = u8();
        switch (tag) {
        case TUndefined:
            return Value();
        case TNull:
            return Value(nullptr);
        case TFalse:
            return Value(false);
        case TTrue:
            return Value(true);
        case TInt:
            return Value(int(int32_t(u32())));
        case TUInt:
            return Value(unsigned(u32()));
        case TNumber:
            return Value(f64());
        case TText:
            return Value(text());
        case TDate:
            return Value(Date{f64()});
        case TXml: {
            try {
                return Value(XmlValue::parse(text()));
            } catch (const Error&) {
                bad("bad XML");
            }
        }
        case TBytes: {
            uint32_t n = u32();
            need(n);
            auto b = std::make_shared<ByteArray>(std::span<const uint8_t>(in_.data() + pos_, n));
            pos_ += n;
            refs_.push_back(Value(b));
            return refs_.back();
        }
        case TArray: {
            uint32_t n = count();
            auto a = std::make_shared<ValueArray>();
            // Registered before its items are read, so a reference back to it from inside
            // resolves, and nested containers get later numbers, as in the writer.
            refs_.push_back(Value(a));
            a->reserve(n);
            for (uint32_t i = 0; i < n; ++i)
                a->push_back(value(depth + 1));
            return Value(a);
        }
        case TMap: {
            uint32_t n = count();
            auto m = std::make_shared<ValueMap>();
            refs_.push_back(Value(m));
            for (uint32_t i = 0; i < n; ++i) {
                // Key and value are read in separate statements because the order of evaluating
                // arguments in one call is not fixed.
                std::string k = text();
                m->set(k, value(depth + 1));
            }
            return Value(m);
        }
        case TRef: {
            uint32_t i = u32();
            if (i >= refs_.size()) bad("bad reference");
            return refs_[i];
        }
        default:
            bad("unknown tag");
        }
    }

private:
    std::span<const uint8_t> in_;
    size_t pos_ = 0;
    std::vector<Value> refs_;
};

} // namespace

std::vector<uint8_t> encodeValue(const Value& v) {
    Writer w;
    w.out.assign(std::begin(kMagic), std::end(kMagic));
    w.value(v);
    return std::move(w.out);
}

Value decodeValue(std::span<const uint8_t> bytes) {
    if (bytes.size() < 4 || std::memcmp(bytes.data(), kMagic, 4) != 0) Reader::bad("not a stored value");
    Reader r(bytes.subspan(4));
    try {
        Value v = r.value(0);
        // Checked inside the try so that a complete value followed by leftovers is also taken
        // apart by discard().
        if (!r.atEnd()) Reader::bad("trailing bytes");
        return v;
    } catch (...) {
        r.discard();
        throw;
    }
}

Value deepCopy(const Value& v) {
    // The temporary vector lives until the end of the full expression, so the span over it stays
    // valid while decoding.
    return decodeValue(encodeValue(v));
}

} // namespace rt

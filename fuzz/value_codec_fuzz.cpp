// The key/value store's file form: decoding refuses what is malformed, and what it
// accepts is written in a form that reads back and is written again byte for byte.
#include "runtime/core/error.h"
#include "runtime/core/value.h"
#include "runtime/store/value_codec.h"

#include <cstddef>
#include <cstdint>
#include <unordered_set>

namespace {

// Stored values may hold cycles, as the codec promises; their holder breaks them, as
// the store's users do, so that only memory the decoder loses is reported.
void breakCycles(const rt::Value& root) {
    std::unordered_set<const void*> seen;
    std::vector<rt::ArrayPtr> arrays;
    std::vector<rt::MapPtr> maps;
    std::vector<rt::Value> todo{root};
    while (!todo.empty()) {
        rt::Value v = std::move(todo.back());
        todo.pop_back();
        if (auto a = v.arrayValue()) {
            if (!seen.insert(a.get()).second) continue;
            arrays.push_back(a);
            todo.insert(todo.end(), a->begin(), a->end());
        } else if (auto m = v.mapValue()) {
            if (!seen.insert(m.get()).second) continue;
            maps.push_back(m);
            for (const auto& [key, value] : m->entries())
                todo.push_back(value);
        }
    }
    for (auto& a : arrays)
        a->clear();
    for (auto& m : maps)
        m->clear();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    rt::Value v;
    try {
        v = rt::decodeValue({data, size});
    } catch (const rt::Error&) {
        return 0;
    }
    std::vector<uint8_t> written = rt::encodeValue(v);
    rt::Value again = rt::decodeValue(written);
    if (rt::encodeValue(again) != written) __builtin_trap();
    (void)v.toString();
    breakCycles(v);
    breakCycles(again);
    return 0;
}

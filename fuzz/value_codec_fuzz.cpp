// The key/value store's file form: decoding refuses what is malformed, and what it
// accepts encodes and decodes again without error.
#include "runtime/core/error.h"
#include "runtime/store/value_codec.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    rt::Value v;
    try {
        v = rt::decodeValue({data, size});
    } catch (const rt::Error&) {
        return 0;
    }
    (void)rt::decodeValue(rt::encodeValue(v));
    return 0;
}

// The zlib stage of compressed texts (language tables, word lists): a stream inflates
// within its ceiling or fails with an I/O error, and what it gave compresses and
// inflates back byte for byte. The raw and gzip forms of the HTTP client likewise.
#include "runtime/core/error.h"
#include "runtime/util/byte_array.h"
#include "runtime/util/zlib.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::span<const uint8_t> in(data, size);
    constexpr size_t kCeiling = size_t{64} << 20;
    try {
        std::vector<uint8_t> out = rt::zlibInflate(in, kCeiling);
        if (out.size() > kCeiling) __builtin_trap();
        if (rt::zlibInflate(rt::zlibCompress(out), kCeiling) != out) __builtin_trap();
        (void)rt::ByteArray(std::move(out)).toString();
    } catch (const rt::Error&) {
    }
    try {
        (void)rt::inflateRaw(in, kCeiling);
    } catch (const rt::Error&) {
    }
    try {
        (void)rt::gzipInflate(in, kCeiling);
    } catch (const rt::Error&) {
    }
    return 0;
}

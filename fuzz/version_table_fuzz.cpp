// The version tables: two zlib stages and an XML document from the game site. Inputs
// whose first byte is odd are taken as the document and compressed twice first, so the
// XML stage is reached too.
#include "loader/VersionTable.h"
#include "runtime/util/zlib.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    std::span<const uint8_t> in(data + 1, size - 1);
    std::vector<uint8_t> packed;
    if (data[0] & 1) {
        packed = rt::zlibCompress(rt::zlibCompress(in));
        in = packed;
    }
    auto entries = loader::readVersionTable(in);
    for (const auto& e : entries)
        if (e.name.empty() || e.md5.empty() || e.size < 0) __builtin_trap();
    return 0;
}

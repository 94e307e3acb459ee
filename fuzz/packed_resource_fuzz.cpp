// The header records in front of a packed resource.
#include "loader/PackedResourceHeader.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto r = loader::readPackedResource({data, size});
    if (r && !r->payload.empty() &&
        (r->payload.data() < data || r->payload.data() + r->payload.size() > data + size))
        __builtin_trap();
    return 0;
}

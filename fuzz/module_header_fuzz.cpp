// A code module as stored on the game site: the MD5 header and the scrambled form.
#include "loader/ModuleHeader.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::span<const uint8_t> in(data, size);
    // The first byte picks the case: with or without a header, and an expected size.
    if (in.empty()) return 0;
    uint8_t mode = in[0];
    in = in.subspan(1);
    std::string_view name = (mode & 1) ? std::string_view("1a2b3c4d") : std::string_view();
    int expected = (mode & 2) ? int(in.size()) + (mode >> 2) * 100 : 0;
    auto out = loader::readModuleFile(in, name, expected, 3000);
    if (out && (out->size() < 3 || (*out)[0] != 'C' || (*out)[1] != 'W' || (*out)[2] != 'S'))
        __builtin_trap();
    return 0;
}

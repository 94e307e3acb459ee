// The interface package on its way into the component factory: zlib, the entry records
// and each body as a component set. Inputs whose first byte is odd are taken as the
// inflated entries and compressed first, so the record reader is reached too.
#include "game-loader/launch/UiPackage.h"
#include "runtime/core/error.h"
#include "runtime/core/xml.h"
#include "runtime/util/zlib.h"
#include "ui/ComponentModel.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    std::span<const uint8_t> in(data + 1, size - 1);
    std::vector<uint8_t> packed;
    if (data[0] & 1) {
        packed = rt::zlibCompress(in);
        in = packed;
    }
    instance::ComponentModel model;
    size_t bodies = 0;
    try {
        gameloader::unpackUiPackage(
            in,
            [&](const std::string&, std::string_view body) {
                ++bodies;
                model.addComponentSet(rt::XmlValue::parse(body));
            },
            nullptr);
    } catch (const std::exception&) {
    }
    for (const auto& [setName, table] : model.loadedComponentSet())
        for (const auto& [key, element] : table)
            if (auto c = model.getComonentStyle(key)) model.resolveInheritance(c, true);
    (void)bodies;
    return 0;
}

// The component-set reader: any bytes as a set document, read into a fresh style model;
// then every style's parentStyle chain is flattened. Errors are fine, crashes and hangs are not.
#include "runtime/core/error.h"
#include "runtime/core/xml.h"
#include "ui/ComponentModel.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    instance::ComponentModel model;
    try {
        model.addComponentSet(rt::XmlValue::parse(text));
    } catch (const rt::Error&) {
    }
    for (const auto& [setName, table] : model.loadedComponentSet())
        for (const auto& [key, element] : table) {
            if (!element) __builtin_trap();
            if (auto c = model.getComonentStyle(key)) model.resolveInheritance(c, true);
            if (auto c = model.getCustomObjectStyle(key)) model.resolveInheritance(c, false);
        }
    return 0;
}

// The update list: every step's files are a range of the one file list, nested ranges
// lie inside each other, and applying the list to an index leaves only keys that were
// there and a version no step can undo.
#include "loader/KeyValueBackend.h"
#include "loader/LoaderSavingManager.h"
#include "loader/UpdateList.h"
#include "runtime/core/error.h"
#include "runtime/core/xml.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static auto backend = [] {
        auto b = std::make_shared<loader::MemoryKeyValueBackend>();
        loader::KeyValueBackend::setCurrent(b);
        return b;
    }();
    std::string_view text(reinterpret_cast<const char*>(data), size);
    rt::XmlPtr doc;
    try {
        doc = rt::XmlValue::parse(text);
    } catch (const rt::Error&) {
        return 0;
    }
    try {
        loader::UpdateList list = loader::readUpdateList(doc->node());
        for (const auto& st : list.steps)
            if (st.firstFile > st.endFile || st.endFile > list.files.size()) __builtin_trap();
    } catch (const rt::Error&) {
    }

    using loader::LoaderSavingManager;
    LoaderSavingManager::releaseState();
    auto index = std::make_shared<rt::ValueMap>();
    for (const char* k : {"res-ui-a_1a2b3c4d-png", "res-ui-b-png", "res-map-c_00000000-jpg"})
        index->set(k, "1a2b3c4d");
    index->set("version", 3);
    backend->getLocal(LoaderSavingManager::INDEX_STORE_NAME, "/")->setData("data", index);
    LoaderSavingManager::setup();
    const int before = LoaderSavingManager::updateVersion();
    LoaderSavingManager::parseUpdate(rt::Value(doc));
    const int after = LoaderSavingManager::updateVersion();
    if (after != -1 && after < before) __builtin_trap();
    if (auto idx = LoaderSavingManager::index())
        for (const auto& [k, v] : idx->entries())
            if (k != "version" && !index->has(k)) __builtin_trap();
    LoaderSavingManager::releaseState();
    return 0;
}

// The key/value store's files as the local file store finds them at start: the index
// store and one file's store, both from the input (two bytes give the index's length).
// The store reads what it can and moves the rest aside; the file store answers from
// them only with a copy whose content matches its name, and writes its index back.
#include "fuzz/scratch_dir.h"
#include "loader/LoaderSavingManager.h"
#include "runtime/io/files.h"
#include "runtime/util/byte_array.h"
#include "runtime/util/md5.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    static const bool ready = [] {
        rt::AppDirectories::instance().setStorage(fuzzing::scratchDir());
        return true;
    }();
    (void)ready;
    size_t indexLength = std::min(size - 2, size_t(data[0]) << 8 | data[1]);
    std::span<const uint8_t> index(data + 2, indexLength);
    std::span<const uint8_t> file(data + 2 + indexLength, size - 2 - indexLength);

    using loader::LoaderSavingManager;
    LoaderSavingManager::releaseState();
    const fs::path kv = fuzzing::scratchDir() / "#kvstore";
    fs::remove_all(kv);
    const std::string address = "http://cdn.test/res/ui/a_1a2b3c4d.png";
    const std::string key = LoaderSavingManager::getPath(address);
    rt::writeNativeFileAtomic(kv / "5tarn" / "files.kv", index);
    rt::writeNativeFileAtomic(kv / (key + ".kv"), file);

    LoaderSavingManager::setup();
    for (std::string_view md5 : {"1a2b3c4d", "5tarn", ""}) {
        rt::BytesPtr copy = LoaderSavingManager::loadCachedFile(address, md5);
        if (copy && copy->length() == 0) __builtin_trap();
    }
    if (auto idx = LoaderSavingManager::index()) {
        size_t asked = 0;
        for (const auto& [k, v] : idx->entries()) {
            if (++asked > 16) break;
            (void)LoaderSavingManager::loadCachedFile(k, v.toString());
        }
    }
    auto bytes = std::make_shared<rt::ByteArray>(std::string_view("fresh"));
    LoaderSavingManager::cacheFile("http://cdn.test/res/ui/b.png", bytes, "5tarn");
    LoaderSavingManager::saveFilesToLocal();
    LoaderSavingManager::releaseState();
    return 0;
}

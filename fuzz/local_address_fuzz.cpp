// Local addresses ("app-storage:/...", "app:/...") as the HTTP client and the loaders
// take them: whatever is accepted names a file below its root, and its address reads
// back to the same file.
#include "runtime/core/error.h"
#include "runtime/io/files.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        rt::AppDirectories::instance().setStorage(std::filesystem::temp_directory_path() / "vorna-fuzz-storage");
        rt::AppDirectories::instance().setInstall(std::filesystem::temp_directory_path() / "vorna-fuzz-install");
        return true;
    }();
    (void)ready;
    std::string_view address(reinterpret_cast<const char*>(data), size);
    try {
        rt::FileRef f = rt::FileRef::fromAddress(address);
        if (!rt::FileRef::isLocalAddress(address)) __builtin_trap();
        const std::string& rel = f.relativePath();
        if (rel.starts_with("/") || rel == ".." || rel.starts_with("../") || rel.find("/../") != std::string::npos ||
            rel.ends_with("/.."))
            __builtin_trap();
        auto root = f.root() == rt::FileRoot::Storage ? rt::AppDirectories::instance().storage()
                                                      : rt::AppDirectories::instance().install();
        auto native = f.nativePath().lexically_normal().string();
        if (!native.starts_with(root.lexically_normal().string())) __builtin_trap();
        rt::FileRef again = rt::FileRef::fromAddress(f.address());
        if (again.relativePath() != rel || again.root() != f.root()) __builtin_trap();
    } catch (const rt::Error&) {
    }
    return 0;
}

#pragma once
// A storage directory of this fuzzing process alone, made on first use and removed when
// the process ends, so that targets running side by side never share files.
#include <cstdlib>
#include <filesystem>
#include <string>

namespace fuzzing {

inline const std::filesystem::path& scratchDir() {
    static const std::filesystem::path dir = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "vorna-fuzz-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        std::filesystem::path made(pattern);
        static const std::filesystem::path forExit = made;
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(forExit, ec);
        });
        return made;
    }();
    return dir;
}

} // namespace fuzzing

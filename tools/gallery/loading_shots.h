#pragma once
// The loading screens at chosen moments, each written as a PNG into a folder.
#include <filesystem>
#include <string>
#include <vector>

namespace gallery {

struct LoadingShotsOptions {
    // The demo site's generated files: resource/ with the art and the interface modules.
    std::filesystem::path siteFiles;
    std::filesystem::path out;
};

inline constexpr size_t LOADING_SHOT_COUNT = 8;

// Returns the files written; a shot that could not be made is reported on stderr.
std::vector<std::filesystem::path> writeLoadingShots(const LoadingShotsOptions& options);

} // namespace gallery

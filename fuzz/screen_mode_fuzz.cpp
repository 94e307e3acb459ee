// The screen-mode file ("ekran.txt") and the scaling decision it feeds: the first 16
// bytes are the screen's long side and density as the platform reports them, the rest
// is the file. Whatever the file holds, the mode is one of the three.
#include "shell/screen_mode.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 16) return 0;
    double longSide, dpi;
    std::memcpy(&longSide, data, 8);
    std::memcpy(&dpi, data + 8, 8);
    std::string_view content(reinterpret_cast<const char*>(data + 16), size - 16);
    std::string mode = shell::screenModeFromFile(content);
    if (!shell::isScreenMode(mode)) __builtin_trap();
    for (std::string_view platform : {"AND", "IOS", "WIN", "LNX"})
        (void)shell::decideScaling(platform, mode, longSide, dpi);
    return 0;
}

#pragma once
// The program's command line:
//   vorna --site URL --storage-dir DIR [--install-dir DIR] [--headless]
//         [--platform windows|mac|linux|android|ios] [--screen WxH] [--dpi N]
//         [--language CODE] [--trusted-key FILE] [--run-for SECONDS] [--screenshot-dir DIR]
//         [--input-script FILE]
//         [--version] [--help] [--verify-cache]
// "--flag value" and "--flag=value" are both accepted; --trusted-key may repeat. Bad input
// raises ArgumentError with a message that names the flag and what was wrong.
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace rt {

enum class PlatformKind { Windows, Mac, Linux, Android, Ios };

// "windows" ... "ios"; nullopt for anything else.
std::optional<PlatformKind> platformFromName(std::string_view name);
const char* platformName(PlatformKind p);
// "WIN", "MAC", "LNX", "AND", "IOS".
const char* platformCode(PlatformKind p);

struct ScreenSize {
    int width = 0;
    int height = 0;
    bool operator==(const ScreenSize&) const = default;
};

struct RuntimeOptions {
    std::string site; // scheme and host (and port), no trailing "/"
    std::filesystem::path storageDir;
    std::filesystem::path installDir;
    bool headless = false;
    std::optional<PlatformKind> platform;
    std::optional<ScreenSize> screen;
    std::optional<double> dpi;
    std::optional<std::string> language;
    std::vector<std::filesystem::path> trustedKeys;
    std::optional<double> runForSeconds;
    std::filesystem::path screenshotDir;
    // Timed pointer, key and text input (and named pictures) for a headless run.
    std::filesystem::path inputScript;
    bool help = false;    // --help was given
    bool version = false; // --version was given
    bool verifyCache = false; // --verify-cache was given
};

// The arguments after the program name.
RuntimeOptions parseRuntimeOptions(std::span<const std::string> args);
RuntimeOptions parseRuntimeOptions(int argc, const char* const* argv);
// The synopsis and one line for each option; the man page lists the same options.
std::string runtimeUsage();

} // namespace rt

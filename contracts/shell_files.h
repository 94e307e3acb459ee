#pragma once
// Files of the shell in the application storage and installation directories.
namespace contracts::files {

inline constexpr const char* WINDOW = "pencere.txt";
inline constexpr const char* LOG = "vorna-shell.log";
inline constexpr const char* TEST_CHANNEL = "test-kanali.txt";
inline constexpr const char* SCREEN_MODE = "ekran.txt";

// Code modules in the installation directory, without the code-module extension.
inline constexpr const char* LOADER_MODULE = "Loading-air";
inline constexpr const char* PERFORMANCE_MODULE = "AndroidPerformance";

} // namespace contracts::files

#pragma once
// What `vorna --version` prints: the client's version as the game site sees it, the
// runtime's version string and every key whose signature lets a code module run, so a
// user can tell a release installation from a development build.
#include <string>

namespace shell {

// Reads the runtime's facts and trusted keys as they are now.
std::string versionText();

} // namespace shell

#pragma once
// Before the login page: every code module in the installation directory must pass
// the signature check the runtime makes before it runs one.
#include <string>
#include <vector>

namespace shell {

struct TamperFinding {
    std::string file;   // relative to the installation directory
    std::string reason; // why it was refused
};

// Checks every module file (code-module extension) below the installation directory;
// a missing module is not a finding. Returns the refused ones.
std::vector<TamperFinding> checkInstalledModules();

} // namespace shell

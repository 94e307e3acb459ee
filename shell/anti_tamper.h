#pragma once
// Before the login page: every code module in the installation directory must pass
// the signature check the runtime makes before it runs one. Only the signatures are
// checked; the modules that pass are kept, so the hand-off loads the very bytes that
// were checked without checking them again.
#include "runtime/modules/container.h"

#include <map>
#include <string>
#include <vector>

namespace shell {

struct TamperFinding {
    std::string file;   // relative to the installation directory
    std::string reason; // why it was refused
};

struct InstalledCheck {
    std::vector<TamperFinding> findings; // the refused ones
    // The modules that passed, by their path relative to the installation directory.
    std::map<std::string, rt::VerifiedContainer> verified;
};

// Checks every module file (code-module extension) below the installation directory;
// a missing module is not a finding.
InstalledCheck checkInstalledModules();

} // namespace shell

#pragma once
// The device cache belongs to the shell; the loader reaches it only by its definition
// name in the shared space, and does without it when there is none.
#include <string>

namespace loader {

// Asks the device cache to drop its copies of a load address and to forget what it
// remembers of it, so the next request goes to the network. `refused`: the bytes were
// unusable (a code module that failed its signature or its name) and must not be kept.
void refreshDeviceCopy(const std::string& url, bool refused);

} // namespace loader

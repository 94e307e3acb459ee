#pragma once
// The "--verify-cache" command: checks every copy in the storage directory against
// its index line or its MD5 name, removes what fails, records good copies that their
// index lost, and clears temporary files of writes that never finished.
#include <cstdint>
#include <ostream>

namespace devicecache {

struct VerifySummary {
    int checked = 0;
    int good = 0;
    int repaired = 0;
    int removed = 0;
    int failed = 0; // could not be removed or repaired
    std::int64_t bytes = 0;
};

// Works on the storage directory of the runtime's AppDirectories.
VerifySummary verifyCache(std::ostream& out);
// Prints the summary; 0 when nothing failed.
int verifyCacheCommand(std::ostream& out);

} // namespace devicecache

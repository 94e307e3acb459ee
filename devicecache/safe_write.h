#pragma once
// A copy is written under a temporary name in its own directory and renamed into
// place only when complete, so no file is ever half written under its own name.
#include "runtime/io/files.h"

#include <cstdint>
#include <span>
#include <string>

namespace devicecache {

// The temporary file of a write in progress: target + ".yaz" + the writer's process id, so
// that one left by a killed process can be told from one being written.
inline constexpr const char* TEMP_MARK = ".yaz";

// Creates the folders, writes `target` + ".yaz" + pid, renames it over `target`.
// On failure the temporary file is removed and the runtime's error is thrown.
void writeThroughTemp(const rt::FileRef& target, std::span<const std::uint8_t> bytes);
bool isTempName(std::string_view name);
// A temporary file whose writer is no longer running (a write torn by a kill).
bool isTornWrite(std::string_view name);
// Removes the torn writes below the cache directory; the number removed.
int removeTornWrites();
// Sets a file's modification time to the event loop's epoch time, so stamps that are
// compared with the loop's clock (the lock, the repair stamp) follow a virtual clock too.
void stampWithLoopClock(const rt::FileRef& file);

} // namespace devicecache

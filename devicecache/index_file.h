#pragma once
// Index files and verified lists: "key TAB value" lines, only ever appended; when a key
// occurs twice the last line wins. A line without a TAB after its first character is
// not used.
#include "runtime/io/files.h"

#include <functional>
#include <string>
#include <string_view>

namespace devicecache {

// Calls `use` for each used line in file order; a missing file has no lines.
void forEachIndexLine(std::string_view text, const std::function<void(std::string_view key, std::string_view value)>& use);
// Reads the file below the storage directory; throws the runtime's file errors.
std::string readIndexText(const rt::FileRef& file);
// Appends whole lines in one write, so the lines of two processes never mix; after a
// line torn by a crash they start on a line of their own.
void appendIndexLines(const rt::FileRef& file, std::string_view lines);

} // namespace devicecache

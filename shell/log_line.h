#pragma once
// What a message may carry into a log line: one line of valid UTF-8 whatever came in.
#include <string>
#include <string_view>

namespace shell {

// Control characters become escapes ("\r", "\n", "\t", "\x00", "\u2028"), and so do the
// bytes of broken UTF-8, so text from outside can neither end a line nor forge the next.
std::string escapeControls(std::string_view text);

} // namespace shell

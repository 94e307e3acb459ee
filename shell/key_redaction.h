#pragma once
// Keeps the sign-in key out of log lines and reports, in whatever form a message quotes it.
#include <string>
#include <string_view>

namespace shell {

// Replaces the key by "***": its plain, percent-encoded and Base64 forms wherever they
// appear, and any variable's value that is the key. A key shorter than MIN_FREE_LENGTH
// is replaced only as a variable's value, since as free text it would match ordinary
// words ("o" in "login ok").
std::string redactKey(std::string_view text, std::string_view key);

constexpr size_t MIN_FREE_LENGTH = 8;

} // namespace shell

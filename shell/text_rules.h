#pragma once
// Small text rules of the shell that count in characters (code points).
#include <string>
#include <string_view>

namespace shell {

// Drops every white-space character (ASCII and the Unicode spaces).
std::string removeWhiteSpace(std::string_view text);
// The first `count` characters; never splits a UTF-8 sequence.
std::string firstCharacters(std::string_view text, size_t count);
// Up to the first "?" (queries never go into the log).
std::string withoutQuery(std::string_view address);
bool startsWithIgnoringCase(std::string_view text, std::string_view prefix);

} // namespace shell

#pragma once
// What the player reads when the login page cannot be shown: the cause in words, from
// the web view's error text, and the way on.
#include <string>

namespace shell {

inline constexpr const char* RETRY_LABEL = "Tekrar dene";

// The notice text for a web view error of the login page ("" when the text says nothing:
// the page simply did not come).
std::string loginDeadEndText(const std::string& webViewError);

} // namespace shell

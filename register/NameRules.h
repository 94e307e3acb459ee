#pragma once
// The local checks of a new character's name. Length is counted in bytes of the system
// locale's multi-byte code set, which the site's own length rule was made for.
#include <cstddef>
#include <string>
#include <string_view>

namespace creation {

class NameRules {
public:
    static constexpr size_t MAX_LENGTH = 12;
    static constexpr size_t MIN_LENGTH = 4;
    static constexpr const char* EMPTY_KEY = "noviceII.node.AddUserNameFrame.describt02";
    static constexpr const char* SHORT_KEY = "noviceII.node.AddUserNameFrame.describt03";
    static constexpr const char* LONG_KEY = "noviceII.node.AddUserNameFrame.describt04";
    static constexpr const char* FORBIDDEN_KEY = "noviceII.node.AddUserNameFrame.describt05";

    // The framework's code-page byte count (utils::CodePage), which the site's rule uses.
    static size_t byteLength(std::string_view utf8);
    static size_t byteLength(std::string_view utf8, const std::string& codeSet);
    static const std::string& codeSet();

    // The translation key of the first check the name fails, or "" when it passes.
    static std::string check(std::string_view name);
    // The field's text with its first carriage return removed.
    static std::string fromField(std::string text);
};

} // namespace creation

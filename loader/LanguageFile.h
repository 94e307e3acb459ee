#pragma once
// The language file: "key:text" lines, "#" comment lines, "##" trailing comments and the
// "\n" and "\r" escapes in texts.
#include <string>
#include <string_view>
#include <unordered_map>

namespace loader {

struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};
using LanguageTable = std::unordered_map<std::string, std::string, TextHash, std::equal_to<>>;

// Later lines replace earlier ones of the same key. Invalid UTF-8 is read as U+FFFD.
LanguageTable readLanguageFile(std::string_view text);

} // namespace loader

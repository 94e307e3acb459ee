#pragma once
// The character filter of typed input: "A-Z", "0-9a-f", "^0-9" (all but digits),
// "^ " (all but the blank), "A-Z^Q" (capitals but Q); a backslash escapes "-", "^"
// and itself. Each later item overrides the earlier ones for the characters it names.
#include <string>
#include <string_view>
#include <vector>

namespace rt::text {

class Restrict {
public:
    Restrict() = default; // accepts everything
    explicit Restrict(std::string_view pattern);

    bool allows(char32_t cp) const;
    // The character to insert for a typed one: itself, else its other case when that is
    // allowed (so "A-Z" turns typed lower case into capitals), else 0 (refused).
    char32_t filter(char32_t cp) const;
    // Keeps the allowed characters of a text, with the case mapping of filter().
    std::string filterText(std::string_view utf8) const;

private:
    struct Item {
        char32_t first;
        char32_t last;
        bool include;
    };
    bool initial_ = true;
    std::vector<Item> items_;
};

} // namespace rt::text

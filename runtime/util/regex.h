#pragma once
// Script-style regular expressions over std::regex (ECMAScript grammar), flags "g", "i"
// and "m". Text is matched as UTF-8 bytes: "." and character classes see bytes, so a
// non-ASCII letter is several "characters" to them and "i" folds ASCII letters only.
// Indexes are byte offsets. The matcher recurses per character: keep inputs to the
// sizes of ordinary text, not whole downloaded files.
#include <cstddef>
#include <functional>
#include <optional>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

namespace rt {

struct RegExpMatch {
    std::size_t index = 0;                          // byte offset of the match
    std::vector<std::optional<std::string>> groups; // [0] the whole match; unset groups are nullopt

    const std::string& text() const { return *groups[0]; }
    std::size_t end() const { return index + groups[0]->size(); }
};

class RegExp {
public:
    // ArgumentError for a malformed pattern or an unknown flag.
    explicit RegExp(std::string_view pattern, std::string_view flags = "");

    const std::string& source() const { return source_; }
    bool global() const { return global_; }
    bool ignoreCase() const { return ignoreCase_; }
    bool multiline() const { return multiline_; }
    // Where the next global exec starts; reset to 0 when a global exec finds nothing.
    std::size_t lastIndex = 0;

    // As exec, without the groups.
    bool test(std::string_view text);
    // Global: from lastIndex, which moves past the match. Otherwise from the start.
    std::optional<RegExpMatch> exec(std::string_view text);
    // The first match, or every match when global. In the replacement "$1".."$99" are groups,
    // "$&" the match, "$`" and "$'" the text before and after it, "$$" a dollar sign.
    std::string replace(std::string_view text, std::string_view replacement);
    std::string replace(std::string_view text,
                        const std::function<std::string(const RegExpMatch&)>& replacer);
    // Pieces between matches, with the groups of each match in between, at most `limit`.
    std::vector<std::string> split(std::string_view text,
                                   std::size_t limit = static_cast<std::size_t>(-1)) const;
    // Every match from the start, whatever the flags; lastIndex is untouched.
    std::vector<RegExpMatch> matchAll(std::string_view text) const;

private:
    std::optional<RegExpMatch> searchFrom(std::string_view text, std::size_t from) const;
    template <typename Replacer> std::string replaceWith(std::string_view text, Replacer&& replacer);

    std::string source_;
    bool global_ = false;
    bool ignoreCase_ = false;
    bool multiline_ = false;
    std::regex re_;
};

} // namespace rt

#pragma once
// Masks the words of a list where they occur in a text. The text is compared lowercased
// and in comparison form (trimmed, and with filterTrim without blanks); each word, in list
// order, is masked at each of its occurrences, and a mask is never searched again.
#include "runtime/text/pattern_set.h"
#include "runtime/util/random.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace manager {

// The mask source: a mask is the part of it that starts at a random position from 0 to 13.
inline constexpr std::u32string_view REPLACE_WORD = U"~!@#$@#$%~!@#$@#%^&@~!@#$@##$%*~!@#$$@#%^&@~!@#$@#@#";

// Trimmed at both ends; with filterTrim also without any blank (tab, space, U+F0D8 and
// U+E7D5 to U+E7E5) inside.
std::u32string comparisonForm(std::u32string_view s, bool filterTrim);
std::u32string lowercase(std::u32string_view s);
// A mask for a stretch of n code points: shorter when the source ends first.
std::u32string drawMask(std::size_t n, rt::RandomSource& random);

class WordMasker {
public:
    WordMasker() = default;
    explicit WordMasker(const std::vector<std::string>& words);

    bool containsAny(std::u32string_view comparable) const { return set_.containsAny(comparable); }

    // The masked text, or none when nothing was masked. A word that holds one of the
    // ignore keys is passed over.
    std::optional<std::u32string> mask(std::u32string_view s, bool filterTrim,
                                       const std::vector<std::u32string>& ignoreKeys,
                                       rt::RandomSource& random) const;

    // The rule followed word by word over the whole text: each stretch found in the copy is
    // masked there and, taken as literal text, at its first occurrence in s. Serves texts
    // that are not in comparison form, whose positions do not line up with the copy.
    static std::optional<std::u32string> maskWordByWord(std::u32string_view s,
                                                        const std::vector<std::u32string>& words,
                                                        bool filterTrim,
                                                        const std::vector<std::u32string>& ignoreKeys,
                                                        rt::RandomSource& random);

private:
    std::vector<std::u32string> words_;
    rt::text::PatternSet set_;
};

} // namespace manager

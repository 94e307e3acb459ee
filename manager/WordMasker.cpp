/*
 * Finds listed words in a normalized copy of a text and covers them with pieces of a fixed row of
 * symbols. All words are searched for in one pass; when the copy is as long as the text, the
 * positions found are cut from the text directly. When trimming or blank removal has shortened the
 * copy, a slower path goes through the words one at a time and keeps its own copy in step. Both
 * paths give no value when nothing was masked, and both make one random draw for each masked
 * stretch.
 */
#include "manager/WordMasker.h"

#include "runtime/util/text.h"

#include <algorithm>
#include <cmath>

namespace manager {

namespace {

bool isBlank(char32_t c) {
    return c == U'\t' || c == U' ' || c == 0xF0D8 || (c >= 0xE7D5 && c <= 0xE7E5);
}

// An empty key is found in every word, so a single empty ignore key exempts the whole list.
bool holdsAnyKey(const std::u32string& word, const std::vector<std::u32string>& keys) {
    for (const auto& key : keys)
        if (word.find(key) != std::u32string::npos) return true;
    return false;
}

// The first occurrence that touches no masked position.
std::size_t findLive(const std::u32string& text, const std::vector<bool>& masked, const std::u32string& word) {
    // The search resumes one position on, not behind the word, so overlapping places are tried
    // too: for "aa" in "aaa" with position 0 masked, the place at 1 is returned.
    for (std::size_t at = text.find(word); at != std::u32string::npos; at = text.find(word, at + 1)) {
        bool live = true;
        for (std::size_t i = at; i < at + word.size() && live; ++i)
            live = !masked[i];
        if (live) return at;
    }
    return std::u32string::npos;
}

} // namespace

std::u32string comparisonForm(std::u32string_view s, bool filterTrim) {
    std::size_t first = 0, last = s.size();
    while (first < last && rt::isWhiteSpace(s[first]))
        ++first;
    while (last > first && rt::isWhiteSpace(s[last - 1]))
        --last;
    std::u32string out(s.substr(first, last - first));
    // Blanks are a narrower set than what the trim removes: a line break inside the text stays
    // even with filterTrim.
    if (filterTrim) std::erase_if(out, isBlank);
    return out;
}

// Each code point maps to one code point, so the length never changes. mask relies on this when it
// compares lengths to see whether positions line up.
std::u32string lowercase(std::u32string_view s) {
    std::u32string out(s);
    for (char32_t& c : out)
        c = rt::toLowerCodePoint(c);
    return out;
}

std::u32string drawMask(std::size_t n, rt::RandomSource& random) {
    // Adding 0.5 before the floor rounds to the nearest start, so 0 and 13 come up half as often
    // as the starts between them. The source has 52 code points, so start stays inside it and a
    // word of up to 39 gets a full-length mask from any start.
    auto start = static_cast<std::size_t>(std::floor(random.nextDouble() * (REPLACE_WORD.size() / 4.0) + 0.5));
    return std::u32string(REPLACE_WORD.substr(start, n));
}

WordMasker::WordMasker(const std::vector<std::string>& words) {
    words_.reserve(words.size());
    for (const auto& w : words) {
        // Words are decoded but not lowercased, while mask lowercases the text it searches, so the
        // list is expected in lowercase.
        words_.push_back(rt::decodeUtf8(w));
    }
    set_ = rt::text::PatternSet(words_);
}

std::optional<std::u32string> WordMasker::mask(std::u32string_view s, bool filterTrim,
                                               const std::vector<std::u32string>& ignoreKeys,
                                               rt::RandomSource& random) const {
    const std::u32string copy = comparisonForm(lowercase(s), filterTrim);
    std::vector<rt::text::PatternSet::Match> found = set_.findAll(copy);
    if (found.empty()) return std::nullopt;
    // For each word the occurrences come in the order they start.
    std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.word < b.word; });

    // When the copy lines up with s, a stretch is masked where it was found. (Taken as
    // literal text it could first occur inside an earlier mask, and stay unmasked itself.)
    if (copy.size() != s.size()) {
        std::vector<std::u32string> present;
        // The sort has put the matches of a word side by side, so a look at the last entry is
        // enough to list it once.
        for (const auto& m : found)
            if (present.empty() || present.back() != words_[m.word]) present.push_back(words_[m.word]);
        return maskWordByWord(s, present, filterTrim, ignoreKeys, random);
    }

    // One stretch to be masked. Cuts are collected first and applied at the end, because a mask
    // shorter than its stretch would shift the positions of those still to come.
    struct Cut {
        std::uint32_t start, length;
        std::u32string mask;
    };
    std::vector<Cut> cuts;
    std::vector<bool> masked(copy.size(), false);
    for (std::size_t i = 0; i < found.size();) {
        std::size_t end = i;
        while (end < found.size() && found[end].word == found[i].word)
            ++end;
        if (!holdsAnyKey(words_[found[i].word], ignoreKeys)) {
            for (std::size_t k = i; k < end; ++k) {
                const auto& m = found[k];
                // Where two words overlap, the one earlier in the list wins. With "abc" before
                // "cd", the text "abcd" has 0 to 2 masked, and a match of "cd" at 2 is skipped,
                // which leaves the "d".
                bool live = true;
                for (std::uint32_t p = m.start; p < m.start + m.length && live; ++p)
                    live = !masked[p];
                if (!live) continue;
                std::fill(masked.begin() + m.start, masked.begin() + m.start + m.length, true);
                cuts.push_back({m.start, m.length, drawMask(m.length, random)});
            }
        }
        i = end;
    }
    if (cuts.empty()) return std::nullopt;
    // Cuts never share a position, so once sorted each starts at or behind the end of the one
    // before, and the unsigned c.start - at cannot wrap.
    std::sort(cuts.begin(), cuts.end(), [](const Cut& a, const Cut& b) { return a.start < b.start; });
    std::u32string out;
    out.reserve(s.size());
    std::size_t at = 0;
    for (const auto& c : cuts) {
        out.append(s.substr(at, c.start - at));
        out += c.mask;
        at = c.start + c.length;
    }
    out.append(s.substr(at));
    return out;
}

std::optional<std::u32string> WordMasker::maskWordByWord(std::u32string_view s, const std::vector<std::u32string>& words,
                                                         bool filterTrim,
                                                         const std::vector<std::u32string>& ignoreKeys,
                                                         rt::RandomSource& random) {
    std::u32string text(s);
    std::u32string copy = comparisonForm(lowercase(s), filterTrim);
    std::vector<bool> masked(copy.size(), false);
    bool any = false;
    for (const auto& word : words) {
        // An empty word would be found at position 0 again and again with nothing to mark, and the
        // loop below would not end.
        if (word.empty()) continue;
        std::size_t at = findLive(copy, masked, word);
        if (at == std::u32string::npos || holdsAnyKey(word, ignoreKeys)) continue;
        // Each round starts from the front again. The positions marked in the last round fail the
        // live test, which is what moves the search on and ends it.
        for (; at != std::u32string::npos; at = findLive(copy, masked, word)) {
            std::u32string mask = drawMask(word.size(), random);
            std::u32string stretch = at < text.size() ? text.substr(at, word.size()) : std::u32string();
            // The copy and its flags must change together: a mask shorter than the word moves all
            // later positions, and the flags have to move by the same amount.
            copy.replace(at, word.size(), mask);
            masked.erase(masked.begin() + at, masked.begin() + at + word.size());
            masked.insert(masked.begin() + at, mask.size(), true);
            if (!stretch.empty())
                if (std::size_t first = text.find(stretch); first != std::u32string::npos)
                    text.replace(first, stretch.size(), mask.substr(0, stretch.size()));
            any = true;
        }
    }
    return any ? std::optional<std::u32string>(std::move(text)) : std::nullopt;
}

} // namespace manager

#pragma once
// A fixed set of words searched in a text in one pass (an Aho-Corasick automaton over
// code points), so the cost of a search hardly grows with the number of words.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace rt::text {

class PatternSet {
public:
    PatternSet() = default;
    // Empty words never match; a repeated word is known by its first index.
    explicit PatternSet(const std::vector<std::u32string>& words);

    bool empty() const { return patternCount_ == 0; }
    bool containsAny(std::u32string_view text) const;

    struct Match {
        std::uint32_t word;  // index in the list given to the constructor
        std::uint32_t start; // code point offset in the text
        std::uint32_t length;
    };
    // Every occurrence, overlapping ones included, ordered by where they end.
    std::vector<Match> findAll(std::u32string_view text) const;

private:
    struct Node {
        std::uint32_t edgeBegin = 0, edgeEnd = 0; // in edges_, sorted by code point
        std::uint32_t fail = 0;
        std::int32_t word = -1;     // the word that ends here
        std::int32_t nextWord = -1; // the nearest node on the fail chain where a word ends
        std::uint32_t depth = 0;
    };
    struct Edge {
        char32_t cp;
        std::uint32_t to;
    };
    static constexpr std::uint32_t kNone = 0xFFFFFFFF;
    std::uint32_t child(std::uint32_t node, char32_t cp) const;
    std::uint32_t step(std::uint32_t node, char32_t cp) const;

    std::vector<Node> nodes_;
    std::vector<Edge> edges_;
    std::size_t patternCount_ = 0;
};

} // namespace rt::text

/*
 * Builds an automaton from a word list and runs texts through it. The constructor makes a trie,
 * flattens its edges into one sorted array and then links each node to the node of its longest
 * proper suffix. Both searches move through these tables with step(), once per code point, and do
 * not change them.
 */
#include "runtime/text/pattern_set.h"

#include <algorithm>
#include <deque>
#include <map>

namespace rt::text {

PatternSet::PatternSet(const std::vector<std::u32string>& words) {
    // The trie is built with ordered maps, then flattened into sorted edge runs.
    std::vector<std::map<char32_t, std::uint32_t>> trie(1);
    // Node 0 is the root. trie[n] and nodes_[n] describe the same node, so they must grow
    // together.
    nodes_.emplace_back();
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::u32string& w = words[i];
        if (w.empty()) continue;
        std::uint32_t at = 0;
        for (char32_t cp : w) {
            auto found = trie[at].find(cp);
            if (found == trie[at].end()) {
                auto next = static_cast<std::uint32_t>(nodes_.size());
                trie[at].emplace(cp, next);
                trie.emplace_back();
                Node n;
                n.depth = nodes_[at].depth + 1;
                nodes_.push_back(n);
                at = next;
            } else {
                at = found->second;
            }
        }
        if (nodes_[at].word < 0) {
            nodes_[at].word = static_cast<std::int32_t>(i);
            ++patternCount_;
        }
    }
    for (std::size_t n = 0; n < trie.size(); ++n) {
        // The map yields code points in ascending order, which the binary search in child() relies
        // on. All edges must be in place before step() is used below.
        nodes_[n].edgeBegin = static_cast<std::uint32_t>(edges_.size());
        for (auto [cp, to] : trie[n])
            edges_.push_back({cp, to});
        nodes_[n].edgeEnd = static_cast<std::uint32_t>(edges_.size());
    }
    // Breadth first, so every fail target is finished before it is used.
    std::deque<std::uint32_t> order;
    // Nodes of depth 1 keep fail = 0; computing it with step() from the root would link them to
    // themselves.
    for (std::uint32_t e = nodes_[0].edgeBegin; e < nodes_[0].edgeEnd; ++e)
        order.push_back(edges_[e].to);
    while (!order.empty()) {
        std::uint32_t u = order.front();
        order.pop_front();
        for (std::uint32_t e = nodes_[u].edgeBegin; e < nodes_[u].edgeEnd; ++e) {
            auto [cp, v] = edges_[e];
            // With "he" and "she", the node for "she" gets the node for "he" as fail and as
            // nextWord.
            nodes_[v].fail = step(nodes_[u].fail, cp);
            const Node& f = nodes_[nodes_[v].fail];
            nodes_[v].nextWord = f.word >= 0 ? static_cast<std::int32_t>(nodes_[v].fail) : f.nextWord;
            order.push_back(v);
        }
    }
}

std::uint32_t PatternSet::child(std::uint32_t node, char32_t cp) const {
    const Node& n = nodes_[node];
    auto first = edges_.begin() + n.edgeBegin, last = edges_.begin() + n.edgeEnd;
    auto it = std::lower_bound(first, last, cp, [](const Edge& e, char32_t c) { return e.cp < c; });
    return it != last && it->cp == cp ? it->to : kNone;
}

// Falls back to ever shorter suffixes until one has the edge; the root ends the search.
std::uint32_t PatternSet::step(std::uint32_t node, char32_t cp) const {
    for (;;) {
        std::uint32_t next = child(node, cp);
        if (next != kNone) return next;
        if (node == 0) return 0;
        node = nodes_[node].fail;
    }
}

bool PatternSet::containsAny(std::u32string_view text) const {
    // A default-constructed set has no nodes, not even the root.
    if (empty()) return false;
    std::uint32_t at = 0;
    for (char32_t cp : text) {
        at = step(at, cp);
        // nextWord catches a word that ends inside a longer, unfinished one.
        if (nodes_[at].word >= 0 || nodes_[at].nextWord >= 0) return true;
    }
    return false;
}

std::vector<PatternSet::Match> PatternSet::findAll(std::u32string_view text) const {
    std::vector<Match> out;
    if (empty()) return out;
    std::uint32_t at = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        at = step(at, text[i]);
        std::int32_t hit = nodes_[at].word >= 0 ? static_cast<std::int32_t>(at) : nodes_[at].nextWord;
        // Longest first: for "ushers", i = 3 reports "she" at 3 + 1 - 3 = 1, then "he" at 2.
        while (hit >= 0) {
            const Node& n = nodes_[static_cast<std::size_t>(hit)];
            out.push_back({static_cast<std::uint32_t>(n.word), static_cast<std::uint32_t>(i + 1 - n.depth),
                           n.depth});
            hit = n.nextWord;
        }
    }
    return out;
}

} // namespace rt::text

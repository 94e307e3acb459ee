#include "runtime/text/pattern_set.h"

#include <gtest/gtest.h>

using rt::text::PatternSet;

TEST(PatternSet, FindsEveryOccurrenceInOnePass) {
    PatternSet set({U"he", U"she", U"his", U"hers", U"", U"he", U"ış"});
    std::vector<std::tuple<std::uint32_t, std::uint32_t, std::uint32_t>> got;
    for (auto m : set.findAll(U"ushers, kışın"))
        got.emplace_back(m.word, m.start, m.length);
    // Ordered by end; "she" and "he" end together; the repeated "he" is known by its first index.
    const decltype(got) expected = {{1, 1, 3}, {0, 2, 2}, {3, 2, 4}, {6, 9, 2}};
    EXPECT_EQ(got, expected);
    EXPECT_TRUE(set.containsAny(U"this"));
    EXPECT_FALSE(set.containsAny(U"hıs h e"));
    EXPECT_FALSE(PatternSet({U""}).containsAny(U"anything"));
    EXPECT_TRUE(PatternSet().findAll(U"text").empty());
}

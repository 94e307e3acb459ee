/*
 * Pins down the text helpers and the argument splitter with literal inputs and results. Non-ASCII
 * samples check which unit a helper works in: code points, display width, code page bytes or low
 * eight bits. The tests share no state and can run in any order.
 */
#include "utils/ArgumentList.h"
#include "utils/CodePage.h"
#include "utils/StringUtils.h"

#include <gtest/gtest.h>

using utils::StringUtils;

TEST(StringUtilsTest, TrimmingAndBlanks) {
    // The literals are split because a hex escape swallows every hex digit after it; "\x95d" would
    // be read as one escape.
    EXPECT_EQ(StringUtils::trimAll("  a b\tc \xEE\x9F\x95" "d\xEE\x9F\xA5  "), "abcd"); // U+E7D5, U+E7E5
    EXPECT_EQ(StringUtils::trimAll("a\xEE\x9F\xA6" "b"), "a\xEE\x9F\xA6" "b");           // U+E7E6 stays
    EXPECT_EQ(StringUtils::removeExtraWhitespace("  a \t\n b  "), "a b");
    EXPECT_FALSE(StringUtils::hasText(" \t "));
    EXPECT_TRUE(StringUtils::hasText(" x "));
}

TEST(StringUtilsTest, TestsAndPieces) {
    for (const char* yes : {"1", "-1.5", "+.5", "2e10", "3.0E-2"}) EXPECT_TRUE(StringUtils::isNumeric(yes)) << yes;
    // Digits are required after a point and on both sides of an exponent, though ".5" may omit the
    // leading zero.
    for (const char* no : {"", "1.", "e5", "1e", "0x10", "1 2"}) EXPECT_FALSE(StringUtils::isNumeric(no)) << no;
    EXPECT_TRUE(StringUtils::endsWith("file.vmod", "\\.vmod"));
    // A lone "(" is no valid pattern; the answer is false, not an exception.
    EXPECT_FALSE(StringUtils::endsWith("file.vmod", "("));
    EXPECT_EQ(StringUtils::countOf("aAaa", "a", false), 4);
    EXPECT_EQ(StringUtils::countOf("aAaa", "a"), 3);
    EXPECT_EQ(StringUtils::remove("xAbxab", "ab", false), "xx");
    EXPECT_EQ(StringUtils::between("a[b]c]", "[", "]"), "b");
    EXPECT_EQ(StringUtils::afterLast("a/b/c", "/"), "c");
    // A missing separator gives the empty text, not the whole input.
    EXPECT_EQ(StringUtils::beforeFirst("a/b/c", "?"), "");
    EXPECT_EQ(StringUtils::stripTags("<b>bold</b> <br/>x"), "bold x");
    EXPECT_EQ(StringUtils::quote("a\"b\\\n"), "\"a\\\"b\\\\\\n\"");
    EXPECT_EQ(StringUtils::reverse("aç€"), "€ça");
    EXPECT_EQ(StringUtils::substrLastFolder("ui/tr/swf/core.vmod"), "swf");
    EXPECT_EQ(StringUtils::substrModuleName("ui/tr/swf/core.vmod"), "core");
    EXPECT_EQ(StringUtils::substrPackedModuleName("res/pack/ship.bvmod"), "ship");
}

TEST(StringUtilsTest, PaddingCuttingAndDistances) {
    // Three places are missing: one goes left, two go right, and only the first character of the
    // pad is used.
    EXPECT_EQ(StringUtils::center("ab", 5, "*-"), "*ab**");
    EXPECT_EQ(StringUtils::center("abcdef", 5), "abcdef");
    EXPECT_EQ(StringUtils::ljust("ab", 4, "."), "ab..");
    EXPECT_EQ(StringUtils::rjust("ab", 4), "  ab");
    EXPECT_EQ(StringUtils::padLeft("7", "0", 3), "007");
    // An empty pad can never reach the length, so the text comes back unchanged.
    EXPECT_EQ(StringUtils::padRight("7", "", 3), "7");

    std::string cut = StringUtils::truncate("The quick brown fox jumps", 10);
    // The suffix takes 3 of the 10, leaving "The qui", which is cut back to the last whole word. A
    // single long word leaves only the suffix.
    EXPECT_EQ(cut, "The...");
    EXPECT_EQ(StringUtils::truncate("short", 10), "short");
    EXPECT_EQ(StringUtils::truncate("abcdefghijkl", 10), "...");
    EXPECT_EQ(StringUtils::truncate("", 10), "");

    const std::string two = "\xE4\xB8\xAD\xE6\x96\x87"; // two ideographs
    EXPECT_EQ(StringUtils::substr(two, 2), "\xE4\xB8\xAD");
    // The second ideograph starts at width 2, below 3, so it is kept whole although the total
    // becomes 4.
    EXPECT_EQ(StringUtils::substr(two, 3), two);
    EXPECT_EQ(StringUtils::substr("abc", 2), "ab");
    // Bytes in the locale's code page, by the same count as character creation's.
    EXPECT_EQ(StringUtils::checkStringLength("a" + two), int(utils::CodePage::byteLength("a" + two)));
    if (utils::CodePage::defaultCodeSet() == "UTF-8") {
        EXPECT_EQ(StringUtils::checkStringLength("a" + two), 7);
    }

    EXPECT_EQ(StringUtils::editDistance("kitten", "kitten"), 0);
    EXPECT_EQ(StringUtils::editDistance("", "abcd"), 4);
    EXPECT_EQ(StringUtils::editDistance("a", "b"), 1);
    EXPECT_EQ(StringUtils::editDistance("kitten", "sitting"), 3);
    // Two empty texts count as equal, which avoids dividing by a zero length.
    EXPECT_DOUBLE_EQ(StringUtils::similarity("", ""), 1);
    EXPECT_DOUBLE_EQ(StringUtils::similarity("ab", "ac"), 0.5);

    EXPECT_EQ(StringUtils::base64Encode("Man"), "TWFu");
    EXPECT_EQ(StringUtils::base64Encode("Ma"), "TWE=");
    EXPECT_EQ(StringUtils::base64Encode("\xC3\xBF"), "/w=="); // U+00FF, low eight bits
}

TEST(ArgumentListTest, PiecesAreTrimmedAndEmptyOnesStay) {
    EXPECT_EQ(utils::parasArgs(" a , b,c "), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(utils::parasArgs("a,,b"), (std::vector<std::string>{"a", "", "b"}));
    // Even an empty text yields one empty piece, so the list is not empty here.
    EXPECT_EQ(utils::parasArgs(""), (std::vector<std::string>{""}));
}

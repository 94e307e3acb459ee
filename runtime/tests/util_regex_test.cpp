/*
 * Checks regular expressions with script semantics on UTF-8 text: matching with groups, flags,
 * replacement and splitting. Positions are byte offsets, yet empty matches step over whole
 * characters. A global expression carries its search position in lastIndex from call to call, so
 * the order of the calls matters.
 */
#include "runtime/util/regex.h"

#include "runtime/core/error.h"

#include <gtest/gtest.h>

using V = std::vector<std::string>;

TEST(RegExp, ExecGroupsAndGlobalLastIndex) {
    rt::RegExp re("(\\d+)-(x)?", "g");
    const std::string text = "ğ 12- 345-x";
    auto first = re.exec(text);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->index, 3u); // bytes: "ğ" is two
    EXPECT_EQ(first->text(), "12-");
    EXPECT_EQ(first->groups[1], "12");
    EXPECT_FALSE(first->groups[2].has_value());
    // The match covers bytes 3 to 5, so the next search begins at 6.
    EXPECT_EQ(re.lastIndex, 6u);
    auto second = re.exec(text);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->groups[2], "x");
    // A failed search sets lastIndex back to 0, which lets the next call find the first match
    // again.
    EXPECT_FALSE(re.exec(text));
    EXPECT_EQ(re.lastIndex, 0u);
    EXPECT_TRUE(re.test(text)); // starts over

    rt::RegExp once("\\d+");
    once.exec(text);
    // Without the global flag each call searches from the start and lastIndex stays 0.
    EXPECT_EQ(once.exec(text)->text(), "12");
    EXPECT_EQ(once.lastIndex, 0u);
}

TEST(RegExp, FlagsChangeMatching) {
    EXPECT_TRUE(rt::RegExp("^abc$", "i").test("ABC"));
    EXPECT_FALSE(rt::RegExp("^abc$").test("ABC"));
    EXPECT_FALSE(rt::RegExp("^b").test("a\nb"));
    EXPECT_TRUE(rt::RegExp("^b$", "m").test("a\nb\nc"));
    // A search resumed mid-text does not treat its start as the start of the text.
    EXPECT_EQ(rt::RegExp("^a", "g").replace("aaa", "b"), "baa");
    // The second x follows a word character, so there is no boundary before it even though the
    // search resumes exactly there.
    EXPECT_EQ(rt::RegExp("\\bx", "g").replace("xx x", "y"), "yx y");
    for (const char* flags : {"q", "gg", "G"})
        EXPECT_THROW(rt::RegExp("a", flags), rt::ArgumentError) << flags;
    EXPECT_THROW(rt::RegExp("(unclosed"), rt::ArgumentError);
}

TEST(RegExp, ReplaceExpandsReferences) {
    const struct {
        const char* pattern;
        const char* flags;
        const char* text;
        const char* replacement;
        const char* expected;
    } cases[] = {
        {"(\\w+)@(\\w+)", "", "ali@site veli@site", "$2:$1", "site:ali veli@site"},
        {"(\\w+)@(\\w+)", "g", "ali@site veli@site", "$2:$1", "site:ali site:veli"},
        {"b", "", "abc", "[$`|$&|$']", "a[a|b|c]c"},
        {"b", "", "abc", "$$1", "a$1c"},
        {"(b)", "", "abc", "$2$1$0", "a$2b$0c"},
        {"(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)(k)", "", "abcdefghijk", "$11-$10-$1", "k-j-a"},
        {"(a)", "", "a", "$10", "a0"},
        {"x*", "g", "ağb", "-", "-a-ğ-b-"},
        {"ş", "g", "şaş", "s", "sas"},
    };
    // A reference to a group that does not exist stays literal, as $2 and $0 do here. Two digits
    // are taken together if such a group exists, so $11 is group 11; with one group, $10 is group
    // 1 followed by 0. The empty matches of x* fall between characters, never between the two
    // bytes of ğ.
    for (const auto& c : cases)
        EXPECT_EQ(rt::RegExp(c.pattern, c.flags).replace(c.text, c.replacement), c.expected) << c.pattern;
    auto upper = [](const rt::RegExpMatch& m) { return "<" + m.text() + ">"; };
    EXPECT_EQ(rt::RegExp("\\d", "g").replace("a1b22", upper), "a<1>b<2><2>");
}

TEST(RegExp, SplitLikeScripts) {
    EXPECT_EQ(rt::RegExp("\\s*,\\s*").split("a , b,c"), (V{"a", "b", "c"}));
    // Text captured by groups in the separator is put into the result between the pieces.
    EXPECT_EQ(rt::RegExp("(-)").split("a-b"), (V{"a", "-", "b"}));
    EXPECT_EQ(rt::RegExp("").split("çığ"), (V{"ç", "ı", "ğ"}));
    EXPECT_EQ(rt::RegExp(",").split("a,b,c", 2), (V{"a", "b"}));
    EXPECT_EQ(rt::RegExp(",").split(""), (V{""}));
    // A separator that can match the empty text leaves nothing of an empty input, whereas the
    // comma above yields one empty piece.
    EXPECT_EQ(rt::RegExp("x*").split(""), V{});
    EXPECT_EQ(rt::RegExp(",").split(",a,"), (V{"", "a", ""}));
}

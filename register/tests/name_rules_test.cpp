// Name checks of character creation: byte lengths in the locale's code set and the order
// in which the checks refuse a name.
#include "loader/FilterWordAnalyzer.h"
#include "manager/FilterWordManager.h"
#include "register/NameRules.h"
#include "runtime/tests/support/test_runtime.h"

#include <gtest/gtest.h>

using creation::NameRules;

TEST(NameRules, ByteLengthIsCountedInTheCodeSet) {
    struct Case { const char* text; const char* codeSet; size_t bytes; };
    const Case cases[] = {
        {"Çağrı", "UTF-8", 8},          {"Çağrı", "utf8", 8}, // Ç, ğ and ı take two bytes each
        {"Çağrı", "ISO-8859-9", 5},      // Turkish single-byte code page
        {"Çağrı", "ISO-8859-1", 5},      // ğ and ı do not exist there: one byte each
        {"日本", "EUC-JP", 4},           {"日本", "UTF-8", 6},
        {"ab\xFF" "c", "UTF-8", 4},      // a byte that is not UTF-8 counts as one
        {"ab\xC3", "ISO-8859-9", 3},     // a cut sequence too
        {"", "UTF-8", 0},
        {"Çağrı", "NO-SUCH-SET", 8},     // an unknown code set falls back to UTF-8
    };
    for (const auto& c : cases) EXPECT_EQ(NameRules::byteLength(c.text, c.codeSet), c.bytes) << c.text << " in " << c.codeSet;
    EXPECT_FALSE(NameRules::codeSet().empty());
}

TEST(NameRules, FirstCarriageReturnIsDropped) {
    EXPECT_EQ(NameRules::fromField("ab\rcd\r"), "abcd\r");
    EXPECT_EQ(NameRules::fromField("abcd"), "abcd");
}

class NameChecks : public ::testing::Test {
protected:
    rt::test::TestRuntime runtime;
    void SetUp() override {
        // Forbidden characters, then name words, then chat words.
        auto analyzer = std::make_shared<loader::FilterWordAnalyzer>();
        analyzer->analyze(rt::Value(std::string("<>\nadmin|kötü\nküfür\n")));
        manager::FilterWordManager::setup(analyzer);
    }
};

TEST_F(NameChecks, RefusalsComeInOrder) {
    if (NameRules::codeSet() != "UTF-8" && NameRules::codeSet() != "utf8") GTEST_SKIP() << "locale is not UTF-8";
    struct Case { std::string name; const char* key; };
    const Case cases[] = {
        {"", NameRules::EMPTY_KEY},
        {"abc", NameRules::SHORT_KEY},             // 3 bytes
        {"Çğ", ""},                                // 2 letters but 4 bytes: long enough
        {"abcd", ""},                              // 4 bytes
        {"abcdefghijkl", ""},                      // 12 bytes
        {"abcdefghijklm", NameRules::LONG_KEY},    // 13 bytes
        {"Çağrıçağrı", NameRules::LONG_KEY},       // 10 letters, 16 bytes
        {"<abcd>", NameRules::FORBIDDEN_KEY},      // a forbidden character
        {"xxADMINxx", NameRules::FORBIDDEN_KEY},   // a name word
        {"xküfürx", NameRules::FORBIDDEN_KEY},     // a chat word: the filter changes it
        {"ab\xEF\xBF\xBD" "cd", NameRules::FORBIDDEN_KEY}, // what pasting bad bytes leaves
        {"ab\xFF\xFE" "cd", NameRules::FORBIDDEN_KEY},     // bad bytes themselves
        {"<>", NameRules::SHORT_KEY},              // length is checked before the filter
    };
    for (const auto& c : cases) EXPECT_EQ(NameRules::check(c.name), c.key) << c.name;
}

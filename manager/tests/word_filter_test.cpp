/*
 * Checks how the forbidden-word lists are read, searched and used for masking. A test feeds file
 * text through an analyzer into FilterWordManager, and where needed an agent list into
 * AgentFilterManager, then compares results for fixed inputs. Random sources that repeat one value
 * make the masks predictable. The managers are static, so the order of set-up calls within a test
 * matters, above all for the channel names, which are taken once.
 */
#include "loader/LanguageAnalyzer.h"
#include "manager/AgentFilterManager.h"
#include "manager/FilterWordManager.h"
#include "manager/LanguageMgr.h"
#include "runtime/core/definition_space.h"
#include "runtime/util/byte_array.h"
#include "runtime/util/text.h"
#include "runtime/tests/support/test_runtime.h"

#include <gtest/gtest.h>

using loader::FilterWordAnalyzer;
using manager::AgentFilterManager;
using manager::FilterWordManager;
using Words = std::vector<std::string>;

namespace {

// Every draw gives the same fraction, so each mask is a known part of the mask source.
class FixedRandom : public rt::RandomSource {
public:
    // The factor is 2 to the power 53, the precision of a double, and the shift moves those 53
    // bits to the top of the 64. A fraction of 0.5 becomes 2^52 and then 2^63, half of the 64-bit
    // range.
    explicit FixedRandom(double fraction) : bits_(std::uint64_t(fraction * 9007199254740992.0) << 11) {}
    std::uint64_t nextU64() override { return bits_; }

private:
    std::uint64_t bits_;
};

class WordFilter : public ::testing::Test {
protected:
    // Declared before `runtime`, so both sources are destroyed after it; the filter manager is
    // handed a bare pointer to them.
    FixedRandom zero{0.0};
    FixedRandom half{0.5};

    rt::test::TestRuntime runtime;
    // An empty `agents` leaves the agent manager untouched instead of setting it up with an empty
    // list.
    void setUpLists(const std::string& file, const std::string& agents = "") {
        FilterWordManager::setRandomSource(&zero);
        auto analyzer = std::make_shared<FilterWordAnalyzer>();
        analyzer->analyze(rt::Value(file));
        FilterWordManager::setup(analyzer);
        if (!agents.empty()) AgentFilterManager::Instance().setup(rt::Value(agents));
    }
    static void setUpLanguage(const std::string& text) {
        auto analyzer = std::make_shared<loader::LanguageAnalyzer>();
        analyzer->analyze(rt::Value(text));
        manager::LanguageMgr::setup(analyzer);
    }
};

TEST_F(WordFilter, DirtyWordFileLines) {
    // The first line holds the unusable characters and is not split at "|"; the second gives the
    // nicknames, the third the words, and later lines are not read. Entries are lower-cased but
    // not trimmed, so " admin" keeps its blank.
    struct Case {
        const char* file;
        const char* unableChar;
        Words nickNames, words;
    } cases[] = {
        {"<>&\n ADMIN|GM\nBAD|Kötü\nnot read", "<>&", {" admin", "gm"}, {"bad", "kötü"}},
        {"<>\r\nadmin|gm\r\nbad|kötü\r\n", "<>\r", {"admin", "gm\r"}, {"bad", "kötü\r"}},
        {"İÇ|ŞĞ\nİBLİS\n", "iç|şğ", {"iblis"}, {""}},
        {"#$", "#$", {}, {}},
        {"", "", {}, {}},
        {"\xFF\n\xC3|x\n", "\uFFFD", {"\uFFFD", "x"}, {""}},
    };
    // Lines end at "\n" alone, so a "\r" stays on the last entry, as in "gm\r". A final "\n" after
    // the second line opens an empty third one, which yields one empty word, while a missing line
    // yields no entries at all. In the last case the broken byte C3 becomes a replacement
    // character without swallowing the "|" after it.
    for (const auto& c : cases) {
        auto lists = loader::readDirtyWordFile(c.file);
        EXPECT_EQ(lists.unableChar, c.unableChar) << c.file;
        EXPECT_EQ(lists.nickNames, c.nickNames) << c.file;
        EXPECT_EQ(lists.words, c.words) << c.file;
    }
}

TEST_F(WordFilter, MasksForbiddenWordsKeepingTheRest) {
    setUpLists("<>\nadmin|yönetici\nbad|kötü|坏蛋|!@|\n", "HİLE|bot\nsecond line|ignored");
    // With the zero source a mask is the start of the mask source, cut to the length of the word:
    // "bad" gives "~!@" and the eight letters of "yönetici" give "~!@#$@#$". Words are found
    // inside longer ones, so "bota" becomes "~!@a". Outer blanks are dropped only when something
    // was masked.
    const std::pair<const char*, const char*> cases[] = {
        {"You are BAD", "You are ~!@"},
        {"bad, Bad and baD", "~!@, ~!@ and ~!@"},
        {"ÇOK KÖTÜ ADAM", "ÇOK ~!@# ADAM"},
        {"你是坏蛋吗", "你是~!吗"},
        {"Hile yapma, bota sor", "~!@# yapma, ~!@a sor"},
        {"Yönetici Admin", "~!@#$@#$ ~!@#$"},
        {"bad", "~!@"},       // "!@" is a word too, but the mask is not searched again
        {"bad!@", "~!@~!"},   // and the "!@" after it is masked where it stands
        {"  clean text  ", "  clean text  "},
        {"  padded bad  ", "padded ~!@"},
        {"ignored second line", "ignored second line"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(FilterWordManager::filterWrod(in), out) << in;
    FilterWordManager::setRandomSource(&half);
    // 13 x 0.5 is 6.5, rounded to 7, and the three characters from position 7 of "~!@#$@#$%~" are
    // "$%~".
    EXPECT_EQ(FilterWordManager::filterWrod("bad"), "$%~") << "the mask starts at 13 x 0.5, rounded";
}

TEST_F(WordFilter, FoundAndCharacterTests) {
    EXPECT_FALSE(FilterWordManager::isGotForbiddenWords("bad"));
    EXPECT_FALSE(FilterWordManager::containUnableChar("<b>"));
    EXPECT_EQ(FilterWordManager::filterWrod("bad admin"), "bad admin") << "nothing before set-up";
    setUpLists("<>ş\nadmin\nbad\n", "hile");
    struct Case {
        const char* text;
        const char* level;
        bool trim, found;
    } cases[] = {
        {"so BAD", "chat", false, true}, {"b a d", "chat", false, false}, {"b a\td", "chat", true, true},
        {"HİLE", "chat", false, true},   {"admin", "chat", false, false}, {"ad min", "name", true, true},
        {"bad", "name", false, false},   {"bad", "other", false, false},
    };
    // Level "chat" searches the words and the agent words, "name" the nicknames, and "other" finds
    // nothing. With filterTrim on, blanks and tabs inside the text are ignored, so "b a\td" counts
    // as "bad".
    for (const auto& c : cases) {
        FilterWordManager::filterTrim = c.trim;
        EXPECT_EQ(FilterWordManager::isGotForbiddenWords(c.text, c.level), c.found) << c.text << " " << c.level;
    }
    FilterWordManager::filterTrim = true;
    // The blanks between the letters are gone from the result too: the mask covers the three
    // letters left.
    EXPECT_EQ(FilterWordManager::filterWrod(" b a d "), "~!@");
    EXPECT_TRUE(FilterWordManager::containUnableChar("Ayşe"));
    EXPECT_FALSE(FilterWordManager::containUnableChar("Ayse"));
    // This test keeps upper and lower case apart, unlike the word search: "İ" is not found in a
    // text that starts with "i".
    EXPECT_TRUE(FilterWordManager::containSpecificChar("İstanbul", "İ"));
    EXPECT_FALSE(FilterWordManager::containSpecificChar("istanbul", "İ"));
    EXPECT_TRUE(FilterWordManager::IsNullorEmpty(rt::Value()));
    // The ideographic space U+3000 counts as blank along with the space and the tab.
    EXPECT_TRUE(FilterWordManager::IsNullorEmpty(rt::Value(" \t\u3000")));
    EXPECT_FALSE(FilterWordManager::IsNullorEmpty(rt::Value(" a ")));
}

TEST_F(WordFilter, ChannelNamesAreMaskedOnlyBetweenBrackets) {
    std::string language;
    const char* names[] = {"Güncel", "Lonca", "Takım", "Özel", "Küçük Boru", "Büyük Boru", ""};
    // Writes one "key:name" line for each of the seven channel keys. The last name is empty, and
    // the "[]" case shows that an empty name masks nothing.
    for (std::size_t i = 0; i < 7; ++i)
        language += std::string(FilterWordManager::CHANNEL_KEYS[i]) + ":" + names[i] + "\n";
    // The language has to come before the lists, because the channel names are taken at first use
    // and then kept.
    setUpLanguage(language);
    setUpLists("\n\nbad\n");
    // A name is masked only when "[" stands right before it and "]" right after it, and the
    // brackets stay. "Küçük Boru" has ten characters with its blank, so its mask has ten as well.
    const std::pair<const char*, const char*> cases[] = {
        {"[Lonca] selam", "[~!@#$] selam"},
        {"Lonca selam", "Lonca selam"},
        {"[Lonca selam]", "[Lonca selam]"},
        {"[Küçük Boru][Takım]", "[~!@#$@#$%~][~!@#$]"},
        {"Lonca [Lonca]", "Lonca [Lonca]"}, // only the first occurrence is looked at
        {"[Özel] bad", "[~!@#] ~!@"},
        {"[]", "[]"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(FilterWordManager::filterWrod(in), out) << in;
}

TEST_F(WordFilter, ChannelNamesAreTakenOnceAtFirstUse) {
    setUpLists("\n\nbad\n"); // first use: no language table yet
    setUpLanguage(std::string(FilterWordManager::CHANNEL_KEYS[1]) + ":Lonca\n");
    EXPECT_EQ(FilterWordManager::filterWrod("[Lonca]"), "[Lonca]");
    // The names were taken while there was no language table, so the entry stays empty even though
    // the table has the name by now.
    EXPECT_EQ(FilterWordManager::CHANNEL_WORDS()[1], "");
}

TEST_F(WordFilter, IgnoreKeysCountOnlyWhenNothingWasMaskedBefore) {
    setUpLists("\nadmin|gm\nbad\n");
    // The key "adm" spares "admin" as long as nothing has been masked. In "admin bad" the chat
    // word is masked before the nicknames get their turn, although it stands later in the text, so
    // the key no longer counts and "admin" is masked too.
    EXPECT_EQ(FilterWordManager::filterWrod("admin", {"adm"}), "admin");
    EXPECT_EQ(FilterWordManager::filterWrod("admin gm", {"adm"}), "admin ~!");
    EXPECT_EQ(FilterWordManager::filterWrod("admin bad", {"adm"}), "~!@#$ ~!@");
    EXPECT_EQ(FilterWordManager::filterWrod("admin", {}), "~!@#$");
}

// The one-pass masking must give what the rule followed word by word over the text gives,
// including long words whose masks are shorter than they are.
TEST_F(WordFilter, OnePassMaskingMatchesTheWordByWordRule) {
    // The fixed seed makes the 400 rounds the same on each run, so a failing text can be
    // reproduced.
    rt::SeededRandom gen(15);
    const std::u32string letters = U"abAB İı";
    auto pick = [&](const std::u32string& from, std::size_t n) {
        std::u32string s;
        for (std::size_t i = 0; i < n; ++i)
            s += from[std::size_t(gen.nextInt(0, std::int64_t(from.size())))];
        return s;
    };
    for (int round = 0; round < 400; ++round) {
        Words words;
        for (int i = 0, n = int(gen.nextInt(1, 8)); i < n; ++i)
            words.push_back(rt::encodeUtf8(pick(U"abı i", std::size_t(gen.nextInt(1, 4)))));
        words.push_back(std::string(std::size_t(gen.nextInt(38, 50)), 'a'));
        // Odd rounds use the trimmed form and even rounds the untrimmed one; the same flag then
        // goes to both maskers. Each fifth round also has the ignore key "b".
        std::u32string text = manager::comparisonForm(pick(letters, std::size_t(gen.nextInt(0, 120))), round % 2);
        std::vector<std::u32string> keys;
        if (round % 5 == 0) keys.push_back(U"b");
        std::vector<std::u32string> words32;
        for (const auto& w : words)
            words32.push_back(rt::decodeUtf8(w));
        const std::uint64_t seed = std::uint64_t(round);
        // Two generators with one seed give equal draws, so the results match only if both maskers
        // draw equally often and in the same order.
        rt::SeededRandom r1(seed), r2(seed);
        auto fast = manager::WordMasker(words).mask(text, round % 2, keys, r1);
        auto slow = manager::WordMasker::maskWordByWord(text, words32, round % 2, keys, r2);
        // An empty result must be empty on both sides. This is checked first because the texts
        // below are read out of both optionals.
        ASSERT_EQ(fast.has_value(), slow.has_value()) << rt::encodeUtf8(text);
        if (fast) {
            ASSERT_EQ(rt::encodeUtf8(*fast), rt::encodeUtf8(*slow)) << rt::encodeUtf8(text);
        }
    }
}

TEST_F(WordFilter, AgentWordsFromTheFirstLine) {
    EXPECT_FALSE(AgentFilterManager::hasSetup());
    AgentFilterManager::Instance().setup(rt::Value(std::make_shared<rt::ByteArray>(std::string_view("BOT||Satılık\r\nhile"))));
    EXPECT_TRUE(AgentFilterManager::hasSetup());
    // Bytes are accepted as well as text. The list ends at the first "\n", so "hile" is left out,
    // while the "\r" and the empty entry between the two bars stay in.
    EXPECT_EQ(AgentFilterManager::Instance().agentFilter(), (Words{"bot", "", "satılık\r"}));
    setUpLists("\n\nbad\n");
    EXPECT_TRUE(FilterWordManager::isGotForbiddenWords("a BOT"));
    EXPECT_FALSE(FilterWordManager::isGotForbiddenWords("hile"));
    EXPECT_FALSE(FilterWordManager::isGotForbiddenWords("plain")) << "the empty agent word finds nothing";
}

TEST_F(WordFilter, ReachedByName) {
    auto& space = rt::DefinitionSpace::shared();
    // Pending classes have to be adopted before the lookups by name below.
    space.adoptPendingClasses();
    rt::ClassInfo* cls = space.findClass("manager.FilterWordManager");
    rt::ClassInfo* analyzerClass = space.findClass("com.brelwick.loader.FilterWordAnalyzer");
    ASSERT_TRUE(cls && analyzerClass);
    FilterWordManager::setRandomSource(&zero);
    // The static method itself serves as the analyzer's completion callback, so the analyze call
    // further down also sets the manager up.
    const std::vector<rt::Value> completion{cls->getStatic("setup")};
    rt::Value analyzer(analyzerClass->construct(completion));
    analyzer.object()->call("analyze", {rt::Value("<>\nadmin\nbad|\n")});
    EXPECT_TRUE(cls->getStatic("hasSetup").toBool());
    EXPECT_EQ(cls->getStatic("REPLACEWORD").toString().size(), 52u);
    EXPECT_EQ(cls->callStatic("filterWrod", std::vector<rt::Value>{rt::Value("so bad")}).toString(), "so ~!@");
    EXPECT_TRUE(cls->callStatic("isGotForbiddenWords", std::vector<rt::Value>{rt::Value("BAD")}).toBool());
    EXPECT_EQ(analyzer.object()->get("words").arrayValue()->size(), 2u) << "empty entries stay in the analyzer";
    // "bad|" splits into "bad" and an empty entry. The analyzer keeps both, the manager drops the
    // empty one.
    EXPECT_EQ(cls->getStatic("WORDS").arrayValue()->size(), 1u);
}

} // namespace

/*
 * Tests the language table from the parsing of its file to lookups, edits and the record of
 * missing keys. Most cases feed a small file through an analyzer whose completion function is the
 * manager's setup, then query the manager's static functions. The parsing tests call the file
 * reader directly.
 */
#include "loader/DisplayLoader.h"
#include "loader/LanguageAnalyzer.h"
#include "manager/DeficiencyLanguage.h"
#include "manager/LanguageMgr.h"
#include "runtime/core/definition_space.h"
#include "runtime/tests/support/test_runtime.h"

#include <gtest/gtest.h>

using loader::LanguageAnalyzer;
using manager::LanguageMgr;

namespace {

class LanguageTable : public ::testing::Test {
protected:
    rt::test::TestRuntime runtime;
    // The flag is static, so a test that turns it on would otherwise change the lookups of the
    // tests after it.
    void TearDown() override { loader::DisplayLoader::isDebug = false; }
    // Analyzes the text with the manager's set-up as the completion function.
    static void setUp(const std::string& text) {
        // The completion function receives the analyzer itself as its first argument, which is how
        // the parsed table reaches the manager.
        auto analyzer = std::make_shared<LanguageAnalyzer>(rt::Value::function("setup", [](rt::Args a) {
            LanguageMgr::setup(a[0].as<LanguageAnalyzer>());
            return rt::Value();
        }));
        analyzer->analyze(rt::Value(text));
    }
};

// A line splits at its first colon, and blanks around the key or at the start of the text are
// kept. The text is cut at the first "##" and then trimmed at its end. Each written "\n" becomes a
// line feed, but just the first "\r" is converted. A later duplicate key wins, and each broken
// byte becomes one U+FFFD.
TEST_F(LanguageTable, LineRules) {
    const std::string file = "# a comment: not an entry\n"
                             "a.b:Hello {0}, you have {1} ## greeting\n"
                             "key : text\n"
                             "time:at 10:30\n"
                             "lines:first\\nsecond\\nthird\n"
                             "returns:a\\rb\\rc\n"
                             "crlf:windows line  \r\n"
                             "tab:\tindented\t \n"
                             "no colon here\n"
                             " #spaced:not a comment\n"
                             "dup:first\n"
                             "dup:second\n"
                             "empty:\n"
                             "hashes:only ## x ## y\n"
                             "bad:\xFF\xFE!\n"
                             "last:no line feed";
    const auto table = loader::readLanguageFile(file);
    const std::pair<std::string, std::string> expected[] = {
        {"a.b", "Hello {0}, you have {1}"},
        {"key ", " text"},
        {"time", "at 10:30"},
        {"lines", "first\nsecond\nthird"},
        {"returns", "a\rb\\rc"},
        {"crlf", "windows line"},
        {"tab", "\tindented"},
        {" #spaced", "not a comment"},
        {"dup", "second"},
        {"empty", ""},
        {"hashes", "only"},
        {"bad", "\uFFFD\uFFFD!"},
        {"last", "no line feed"},
    };
    for (const auto& [key, text] : expected) {
        auto it = table.find(key);
        ASSERT_NE(it, table.end()) << "missing key [" << key << "]";
        EXPECT_EQ(it->second, text) << key;
    }
    // Sixteen lines give thirteen entries: the comment, the line without a colon and the first
    // "dup" leave none. The size check catches entries that the loop above would not look for.
    EXPECT_EQ(table.size(), std::size(expected));
}

TEST_F(LanguageTable, EmptyAndBrokenFilesGiveEmptyTables) {
    EXPECT_TRUE(loader::readLanguageFile("").empty());
    EXPECT_TRUE(loader::readLanguageFile("\n\n#only:comments\nno entries").empty());
    // The byte-order mark has to be skipped before the comment test; otherwise "#bom" would not
    // start its line and would count as a second entry.
    EXPECT_EQ(loader::readLanguageFile("\xEF\xBB\xBF#bom:comment\nk:v").size(), 1u);
}

TEST_F(LanguageTable, PlaceholdersAreFilledLeftToRight) {
    EXPECT_EQ(LanguageMgr::translate("a.b", "Ann", 3), "") << "before set-up";
    EXPECT_FALSE(LanguageMgr::hasSetup());
    setUp("a.b:Hello {0}, you have {1} ## greeting\n"
          "twice:{0}-{0}-{1}\n"
          "odd:{x} {} {1 {01} {99999999999999999999} {0}\n"
          "nested:{{0}}\n");
    ASSERT_TRUE(LanguageMgr::hasSetup());
    // In "odd", "{x}", "{}" and the unclosed "{1" stay as written, "{01}" reads as index 1 and
    // gives "y", and the huge index has no argument and becomes "{}". An empty argument list skips
    // filling altogether, so "{0}" survives.
    struct Case {
        const char* key;
        std::vector<rt::Value> args;
        const char* expected;
    } cases[] = {
        {"a.b", {rt::Value("Ann"), rt::Value(3)}, "Hello Ann, you have 3"},
        {"a.b", {rt::Value("Ann")}, "Hello Ann, you have {}"},
        {"a.b", {}, "Hello {0}, you have {1}"},
        {"a.b", {rt::Value("{1}"), rt::Value("x")}, "Hello {1}, you have x"}, // not searched again
        {"twice", {rt::Value("a"), rt::Value("b")}, "a-a-b"},
        {"odd", {rt::Value("z"), rt::Value("y")}, "{x} {} {1 y {} z"},
        {"nested", {rt::Value("5")}, "{5}"},
        {"missing", {rt::Value("a")}, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LanguageMgr::GetTranslation(c.key, c.args), c.expected) << c.key << " with " << c.args.size();
}

TEST_F(LanguageTable, TextsCanBeReplacedAfterSetUp) {
    setUp("title:Çarşı Gate, gate\nother:Pazar\n");
    // Both "Gate" and "gate" match, which shows that the pattern ignores case and that the
    // replacement does not stop at the first match.
    LanguageMgr::replaceTranslation("title", "GATE", "Kapı");
    EXPECT_EQ(LanguageMgr::GetTranslation("title"), "Çarşı Kapı, Kapı");
    LanguageMgr::replaceTranslation("absent", "a", "b");
    EXPECT_EQ(LanguageMgr::GetTranslation("absent"), "");
    LanguageMgr::replaceTansByKey("copy", "other");
    EXPECT_EQ(LanguageMgr::GetTranslation("copy"), "Pazar");
    // A source without an entry erases the target, so the text copied just before is gone.
    LanguageMgr::replaceTansByKey("copy", "absent");
    EXPECT_EQ(LanguageMgr::GetTranslation("copy"), "");
}

// Goes through the registered names instead of the C++ functions, which covers the argument
// handling of the registration.
TEST_F(LanguageTable, ReachedByNameWithAnyNumberOfArguments) {
    auto& space = rt::DefinitionSpace::shared();
    space.adoptPendingClasses();
    rt::ClassInfo* mgr = space.findClass("manager.LanguageMgr");
    rt::ClassInfo* analyzerClass = space.findClass("com.brelwick.loader.LanguageAnalyzer");
    ASSERT_TRUE(mgr && analyzerClass);
    EXPECT_FALSE(mgr->getStatic("hasSetup").toBool());
    // The setup function fetched by name serves as the completion function, so analyzing is enough
    // to set up the manager.
    const std::vector<rt::Value> completion{mgr->getStatic("setup")};
    rt::Value analyzer = rt::Value(analyzerClass->construct(completion));
    analyzer.object()->call("analyze", {rt::Value("k:{0} ve {1}\n")});
    EXPECT_TRUE(mgr->getStatic("hasSetup").toBool());
    EXPECT_EQ(mgr->callStatic("GetTranslation", std::vector<rt::Value>{rt::Value("k"), rt::Value("Ali"), rt::Value("Veli")})
                  .toString(),
              "Ali ve Veli");
    // Filling works on a new string; the stored text keeps its placeholders for the next lookup.
    EXPECT_EQ(analyzer.object()->get("languages").mapValue()->get("k").toString(), "{0} ve {1}");
}

// Missing keys reach the record through ordinary lookups, whose results are ignored here.
TEST_F(LanguageTable, DebugLayoutRecordsMissingKeysOnce) {
    auto& record = manager::DeficiencyLanguage::instance();
    setUp("known:var\n");
    loader::DisplayLoader::isDebug = true;
    LanguageMgr::GetTranslation("lost");
    EXPECT_EQ(record.deficiencyLanguageKeysLen(), 0) << "ignored until the reference has arrived";
    auto reference = std::make_shared<loader::LanguageTable>(loader::readLanguageFile("lost:kayıp\n"));
    record.setReference(reference);
    int changes = 0;
    record.addEventListener(manager::DeficiencyLanguage::CHANGE_EVENT, [&](rt::Event&) { ++changes; });
    LanguageMgr::GetTranslation("lost");
    LanguageMgr::GetTranslation("lost");
    LanguageMgr::GetTranslation("other");
    LanguageMgr::GetTranslation("known");
    // Four lookups cause two changes: "lost" counts once although it is asked for twice, "other"
    // counts once, and "known" has a text.
    EXPECT_EQ(changes, 2);
    // Each recorded key is listed with its text from the reference; "other" has none there, so
    // nothing follows its colon.
    EXPECT_EQ(record.deficiencyLanguageKeys(), "当前记录缺失字总数：2  ，分别是：\nlost:kayıp\nother:");
}

} // namespace

/*
 * Tests the names library from the parsing of its three lists to the drawing of names and the
 * limits of the random function. Depending on the test, draws come from the default source, a
 * seeded one or one with a fixed fraction, which the manager takes by pointer.
 */
#include "loader/NamesLibAnalyzer.h"
#include "manager/NamesLibManager.h"
#include "runtime/core/definition_space.h"
#include "runtime/tests/support/test_runtime.h"

#include <gtest/gtest.h>

#include <map>

using manager::NamesLibManager;
using Names = std::vector<std::string>;

namespace {

// Every draw gives the fraction set last.
struct FixedRandom : rt::RandomSource {
    double fraction = 0;
    // Places a 53-bit fraction in the top bits of the word: 0.5 becomes 2^52, shifted to 2^63,
    // half of the 64-bit range. The fraction must stay below 1, since 1 would shift out of the
    // word and give 0.
    std::uint64_t nextU64() override { return std::uint64_t(fraction * 9007199254740992.0) << 11; }
};

class NamesLib : public ::testing::Test {
protected:
    // The sources are declared before the runtime and so destroyed after it; the manager's pointer
    // to them stays valid while the runtime shuts down.
    rt::SeededRandom seeded{2026};
    FixedRandom fixed;

    rt::test::TestRuntime runtime;
    static void setUp(const std::string& text) {
        auto analyzer = std::make_shared<loader::NamesLibAnalyzer>();
        analyzer->analyze(rt::Value(text));
        NamesLibManager::setup(analyzer);
    }
};

// The first three lines that are not comments give the family, female and male lists, in lower
// case. A blank line still takes its place, so "Emre" after one is male. A missing line gives a
// list with one empty name, and a carriage return stays part of the name.
TEST_F(NamesLib, ListsAfterCommentLines) {
    struct Case {
        const char* file;
        Names family, female, male;
    } cases[] = {
        {"# family\n# given\nDemir,KAYA\nAyşe,İpek\nEmre", {"demir", "kaya"}, {"ayşe", "ipek"}, {"emre"}},
        {"Demir\n#between\n\nEmre\n", {"demir"}, {""}, {"emre"}},
        {"Yıldız\r\nElif\r\n", {"yıldız\r"}, {"elif\r"}, {""}},
        {"Demir", {"demir"}, {""}, {""}},
        {"", {""}, {""}, {""}},
        {"#only a comment", {""}, {""}, {""}},
        {"\xFF,a", {"\uFFFD", "a"}, {""}, {""}},
    };
    for (const auto& c : cases) {
        auto lists = loader::readNamesLibFile(c.file);
        EXPECT_EQ(lists.familyName, c.family) << c.file;
        EXPECT_EQ(lists.givenNameG, c.female) << c.file;
        EXPECT_EQ(lists.givenNameB, c.male) << c.file;
    }
}

TEST_F(NamesLib, NewNamesJoinFamilyAndGivenNameOfTheSex) {
    // With one entry in each list the result is fixed, whatever the random source gives.
    setUp("Demir\nAyşe\nEmre\n");
    ASSERT_TRUE(NamesLibManager::hasSetup());
    EXPECT_EQ(NamesLibManager::newName(0), "demirayşe");
    EXPECT_EQ(NamesLibManager::newName(1), "demiremre");
    EXPECT_EQ(NamesLibManager::newName(2), "demiremre");
    setUp("Demir\n");
    EXPECT_EQ(NamesLibManager::newName(0), "demir") << "no given names: one empty name";
}

TEST_F(NamesLib, EveryEntryIsDrawnAsOften) {
    NamesLibManager::setRandomSource(&seeded);
    setUp("a,b,c\nx,y\nz\n");
    std::map<std::string, int> seen;
    const int draws = 60000;
    for (int i = 0; i < draws; ++i)
        ++seen[NamesLibManager::newName(0)];
    // Three family names and two given names make six combinations; "z" belongs to the other sex.
    // Each should come up about 10000 times, give or take 1000, and the fixed seed makes the run
    // repeatable.
    ASSERT_EQ(seen.size(), 6u) << "the last family and given names are drawn too";
    for (const auto& [name, count] : seen)
        EXPECT_NEAR(count, draws / 6, draws / 60) << name;
}

// The last three ranges test the limits. From -4 to -2, 0.3 gives -4, which is raised to 0. The
// reversed ranges have a span of 0, so min is taken and then cut to max: 3 to 1 ends at 1, while 0
// to -1 is raised back to 0.
TEST_F(NamesLib, RandomStaysWithinItsBounds) {
    NamesLibManager::setRandomSource(&fixed);
    struct Case {
        double fraction;
        int min, max, expected;
    } cases[] = {{0.0, 0, 3, 0}, {0.999, 0, 3, 3}, {0.5, 2, 5, 4}, {0.999, 5, 5, 5},
                 {0.5, 0, -1, 0}, {0.3, -4, -2, 0}, {0.99, 3, 1, 1}};
    for (const auto& c : cases) {
        fixed.fraction = c.fraction;
        EXPECT_EQ(NamesLibManager::random(c.min, c.max), c.expected) << c.fraction << " " << c.min << ".." << c.max;
    }
}

TEST_F(NamesLib, ReachedByName) {
    auto& space = rt::DefinitionSpace::shared();
    space.adoptPendingClasses();
    rt::ClassInfo* cls = space.findClass("manager.NamesLibManager");
    rt::ClassInfo* analyzerClass = space.findClass("com.brelwick.loader.NamesLibAnalyzer");
    ASSERT_TRUE(cls && analyzerClass);
    const std::vector<rt::Value> completion{cls->getStatic("setup")};
    rt::Value analyzer(analyzerClass->construct(completion));
    analyzer.object()->call("analyze", {rt::Value("Kaya\nSelin\nTolga\n")});
    EXPECT_TRUE(cls->getStatic("hasSetup").toBool());
    EXPECT_EQ(cls->callStatic("newName", std::vector<rt::Value>{rt::Value(1)}).toString(), "kayatolga");
    // The analyzer's own list is lowercased as well, so the change of case happens in parsing and
    // not when a name is drawn.
    EXPECT_EQ(analyzer.object()->get("givenNameG").arrayValue()->at(0).toString(), "selin");
}

} // namespace

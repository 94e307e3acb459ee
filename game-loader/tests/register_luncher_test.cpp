// The new player's road up to the character creation screen, and the background preload.
#include "game-loader/LoginPreload.h"
#include "game-loader/RegisterLuncher.h"
#include "instance/LayerManager.h"
#include "register/tests/creation_fixture.h"
#include "runtime/util/zlib.h"

using creationtest::CreationTest;
using gameloader::LoginPreload;
using gameloader::RegisterLuncher;
using ui::ComponentSetting;

namespace {

// Packs text with zlib, as the banned word, language and name tables are answered in these tests;
// the agent word list is answered as plain text instead.
rt::BytesPtr compressed(std::string_view text) {
    std::span<const std::uint8_t> raw(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    return std::make_shared<rt::ByteArray>(rt::zlibCompress(raw));
}

// Fixture for the road from lunch() to the creation screen. A test may replace `config` before
// start(), since lunch() is handed it there. Tests that only touch LoginPreload leave `road` null,
// which TearDown allows for.
class RegisterRoad : public CreationTest {
protected:
    // The base runs first because the layer manager needs its screen's stage. The site code picks
    // the second NODE, whose trim flag is true; the first one says false, so reading the wrong
    // node would show. The fixed random number makes the expected query "rnd=42".
    void SetUp() override {
        CreationTest::SetUp();
        resetTexts();
        ComponentSetting::SITE = "vorna";
        ComponentSetting::LOGIN_RND = 42;
        instance::LayerManager::Instance().setup(screen->stage());
        config = rt::XmlValue::parse(
            "<config><NODES><NODE site='other'><SWITCHS FILTER_TRIM='false'/></NODE>"
            "<NODE site='vorna'><SWITCHS FILTER_TRIM='true'/></NODE></NODES></config>");
    }
    // The road is unloaded while the base fixture's stage still exists. filterTrim is static and
    // would otherwise carry over into the next test.
    void TearDown() override {
        if (road) road->unload();
        road.reset();
        manager::FilterWordManager::filterTrim = false;
        CreationTest::TearDown();
    }
    static std::string module() { return ComponentSetting::getUISourcePath("mainloadingii"); }
    void start() {
        road = RegisterLuncher::create();
        road->lunch(config, account, screen->stagePtr());
    }
    // Answers the five loads; the language and names as given.
    void answerAll(const std::string& language) {
        net->complete(module(), "");
        net->completeBytes(ComponentSetting::ZhanPath(), compressed("<>\nadmin\nküfür\n"));
        net->complete(ComponentSetting::AgentZhanPath(), "hile|bot\n");
        net->completeBytes(ComponentSetting::LanguagePath(), compressed(language));
        net->completeBytes(ComponentSetting::NamesLibPath(), compressed("aksoy\nayşe\nali\n"));
    }
    // Until the small loading screen has left.
    void settle() { loop.advance(3000); }

    rt::XmlPtr config;
    std::shared_ptr<RegisterLuncher> road;
};

} // namespace

// The shown value is 50 plus 50 times the fraction times finished/count, cut to a whole number. So
// 0.5 with 3 of 5 gives 50 + 50 * 0.3 = 65, and 0.99 with 5 of 5 gives 99.5, shown as 99. A count
// of zero stays at 50 instead of dividing.
TEST(RegisterProgress, FiftyPlusTheFinishedShareOfTheFraction) {
    struct Case { double fraction; int finished, count, shown; };
    const Case cases[] = {{0.5, 3, 5, 65}, {0, 0, 5, 50}, {1, 4, 5, 90}, {0.99, 5, 5, 99}, {1, 5, 5, 100}, {0.3, 1, 0, 50}};
    for (const auto& c : cases)
        EXPECT_EQ(RegisterLuncher::progressFor(c.fraction, c.finished, c.count), c.shown) << c.fraction << " " << c.finished;
}

TEST_F(RegisterRoad, FiveLoadsThenTheScreenOverABlackBackdrop) {
    start();
    auto open = net->openUrls();
    ASSERT_EQ(open.size(), 5u);
    // The four text tables carry the random number in their query, while the interface module is
    // asked for without one.
    for (const auto& text : {ComponentSetting::ZhanPath(), ComponentSetting::AgentZhanPath(),
                             ComponentSetting::LanguagePath(), ComponentSetting::NamesLibPath()}) {
        auto fetch = net->find(text);
        ASSERT_TRUE(fetch) << text;
        EXPECT_EQ(fetch->variables, "rnd=42") << text;
    }
    EXPECT_EQ(net->find(module())->variables, "");

    net->complete(module(), "");
    net->completeBytes(ComponentSetting::ZhanPath(), compressed("<>\nadmin\nküfür\n"));
    net->complete(ComponentSetting::AgentZhanPath(), "hile|bot\n");
    // Three of the five loads are finished and the fourth is half through, so the progress is 50 +
    // 50 * 0.5 * 3/5 = 65. The screen must not exist yet, as two loads are still open.
    net->find(ComponentSetting::LanguagePath())->handlers.progress(50, 100);
    EXPECT_EQ(road->lastProgress(), 65);
    EXPECT_FALSE(road->figureView());

    net->completeBytes(ComponentSetting::LanguagePath(), compressed("noviceII.node.AddUserNameFrame.describt01:Ad seç\n"));
    net->completeBytes(ComponentSetting::NamesLibPath(), compressed("aksoy\nayşe\nali\n"));
    EXPECT_TRUE(manager::FilterWordManager::filterTrim);
    EXPECT_EQ(manager::LanguageMgr::GetTranslation("noviceII.node.AddUserNameFrame.describt01"), "Ad seç");
    EXPECT_TRUE(manager::NamesLibManager::hasSetup());
    // The agent list splits at the bar: "hile|bot" gives two words.
    EXPECT_EQ(manager::AgentFilterManager::Instance().agentFilter().size(), 2u);

    settle();
    ASSERT_TRUE(road->figureView());
    auto top = instance::LayerManager::Instance().getLayerByType(instance::LayerManager::STAGE_TOP_LAYER);
    ASSERT_TRUE(road->backdrop());
    EXPECT_EQ(road->backdrop()->parent(), top.get());
    EXPECT_EQ(road->figureView()->parent(), top.get());
    // Both hang on the same layer, so the child index decides what is in front: the screen has to
    // lie above the backdrop or it would be covered.
    EXPECT_GT(top->getChildIndex(road->figureView()), top->getChildIndex(road->backdrop()));
    EXPECT_EQ(road->backdrop()->width(), 2400);
    // The stage is 1000 wide and the view 1400, so x is -200 and the view overhangs equally on
    // both sides.
    EXPECT_EQ(road->figureView()->x(), (1000 - 1400) / 2); // centred by its view rectangle
    // The preload has begun with the version tables.
    EXPECT_EQ(LoginPreload::versionReads(), 1);
    EXPECT_TRUE(net->find(site("code_md5.dat")));
}

// Texts that were set up before lunch() win over the ones loaded later. The trim flag starts as
// true while the only NODE belongs to another site and says false, so a fallback to that node
// would flip it.
TEST_F(RegisterRoad, TablesSetUpBeforeAreKeptAndAMissingSiteNodeLeavesTheTrimAlone) {
    setUpTexts("<>\n\n\n", "eski\nad\nad\n", "anahtar:eski metin\n");
    manager::FilterWordManager::filterTrim = true;
    config = rt::XmlValue::parse("<config><NODES><NODE site='other'><SWITCHS FILTER_TRIM='false'/></NODE></NODES></config>");
    start();
    answerAll("anahtar:yeni metin\n");
    EXPECT_EQ(manager::LanguageMgr::GetTranslation("anahtar"), "eski metin");
    // "eskiad" is joined from the earlier name table; the names in answerAll() would give a
    // different result.
    EXPECT_EQ(manager::NamesLibManager::newName(0), "eskiad");
    EXPECT_TRUE(manager::FilterWordManager::filterTrim);
}

// A load that has failed for good still counts as finished, so a dead server cannot keep the
// player from the creation screen.
TEST_F(RegisterRoad, FailedLoadsStillCountAndTheScreenShowsNothingForKeysWithoutTexts) {
    start();
    // The `<=` gives each address one first try plus TRY_LOAD_TIMES repeats, since a single
    // failure does not yet end a load.
    for (const auto& url : net->openUrls())
        for (int attempt = 0; attempt <= loader::LoaderInfo::TRY_LOAD_TIMES; ++attempt) net->fail(url);
    EXPECT_EQ(road->finishedLoads(), 5);
    settle();
    ASSERT_TRUE(road->figureView());
    EXPECT_EQ(road->figureView()->describeText()->text(), ""); // never the key itself
    EXPECT_FALSE(road->figureView()->diceButton()->visible()); // no names: no dice
}

// A second unload() must do nothing. TearDown unloads once more after `calls` has gone out of
// scope, so the callback, which holds it by reference, may run only the first time.
TEST_F(RegisterRoad, UnloadClearsTheScreenAndCallsBackOnce) {
    int calls = 0;
    road = RegisterLuncher::create();
    road->lunch(config, account, screen->stagePtr(), false, [&] { ++calls; });
    answerAll("");
    settle();
    // Both are fetched before unload(), because figureView() is empty afterwards and their
    // detachment from the layer could not be checked.
    auto view = road->figureView();
    auto backdrop = road->backdrop();
    ASSERT_TRUE(view && backdrop);
    road->unload();
    road->unload();
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(backdrop->parent());
    EXPECT_FALSE(view->parent());
    EXPECT_FALSE(road->figureView());
}

// Each load() asks for the version tables again, so two rounds give two reads, but the preload
// that follows them starts only in the first round: its picture and its configuration archive are
// requested once.
TEST_F(RegisterRoad, PreloadReadsTheTablesEachTimeButPreloadsOnce) {
    LoginPreload::setup(config, account);
    for (int round = 0; round < 2; ++round) {
        LoginPreload::load(false);
        net->complete(site("code_md5.dat"), "");
        net->complete(site("res_md5.dat"), "");
        loop.advance(100);
    }
    EXPECT_EQ(LoginPreload::versionReads(), 2);
    EXPECT_EQ(net->countFor(site("code_md5.dat")), 2u);
    EXPECT_TRUE(LoginPreload::mainPreloadStarted());
    EXPECT_EQ(net->countFor(ComponentSetting::getProjectSourcePath("2.png")), 1u);
    EXPECT_EQ(net->countFor(ComponentSetting::getUIConfigZIPPath()), 1u);
    EXPECT_EQ(LoginPreload::needed(), 2);
}

// An empty list has no load whose end could trigger the callback, so it must be called directly.
// With two entries it waits for the last one: `done` stays 1 after the text and becomes 2 after
// the bytes.
TEST_F(RegisterRoad, ListsCountTheirLoadsAndAnEmptyListCompletesAtOnce) {
    int done = 0;
    LoginPreload::loadResources({}, [&] { ++done; });
    EXPECT_EQ(done, 1);
    LoginPreload::loadResources({{"http://cdn.test/a.txt", loader::LoaderInfo::TEXT_LOADER},
                                 {"http://cdn.test/b.bin", loader::LoaderInfo::BYTE_LOADER}},
                                [&] { ++done; });
    // In such a list the text load gets the random number and the byte load does not.
    EXPECT_EQ(net->find("http://cdn.test/a.txt")->variables, "rnd=42");
    EXPECT_EQ(net->find("http://cdn.test/b.bin")->variables, "");
    net->complete("http://cdn.test/a.txt", "a");
    EXPECT_EQ(done, 1);
    net->complete("http://cdn.test/b.bin", "b");
    EXPECT_EQ(done, 2);
}

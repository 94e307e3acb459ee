/*
 * Builds a complete creation screen without a window, real art or real network, so tests can drive
 * it and read back what it shows and sends. SetUp prepares what the screen looks up: picture
 * classes, text tables, component set and account. A test then calls open(), which fixes the
 * random draw and creates the view, and acts through the stage or the view's own accessors. Tests
 * may swap the text tables at any point, since the managers holding them are shared.
 */
#pragma once
// Character creation on a headless stage with the load queue on a hand-driven network:
// stand-in art under the interface module's names, the component set, and small text
// tables for the word filter, the names library and the language.
#include "game-loader/newbie/NewbieSPHelper.h"
#include "loader/FilterWordAnalyzer.h"
#include "loader/LanguageAnalyzer.h"
#include "loader/NamesLibAnalyzer.h"
#include "loader/tests/fake_net.h"
#include "manager/AgentFilterManager.h"
#include "manager/DesktopManager.h"
#include "manager/FilterWordManager.h"
#include "manager/LanguageMgr.h"
#include "manager/NamesLibManager.h"
#include "register/MainFigureView.h"
#include "register/RegisterUIConfig.h"
#include "runtime/backend/headless/headless_stage.h"
#include "runtime/core/definition_space.h"
#include "toplevel/StageReferance.h"
#include "ui/tests/framework_fixture.h"

namespace creationtest {

// The figure background: three titles and the place of the hero's body.
class FigureBg : public rt::MovieClip {
    VORNA_OBJECT(FigureBg, rt::MovieClip)
public:
    FigureBg() {
        double y = 100;
        for (const char* name : {"title1", "title3", "title5"}) {
            auto t = std::make_shared<rt::Sprite>();
            t->setName(name);
            // The step is added before use, so from 100 the titles land at 180, 260 and 340. The
            // tests compare against these numbers, with 40 taken off for the chosen calling.
            t->setY(y += 80);
            addChild(t);
        }
        auto body = std::make_shared<rt::Sprite>();
        body->setName("bodyContainer");
        addChild(body);
    }
};

// The tip's nine-slice picture, larger than its grid.
class TipPicture : public rt::BitmapData {
    VORNA_OBJECT(TipPicture, rt::BitmapData)
public:
    // The two arguments are accepted but ignored: the size is fixed at 270 by 90. The tip's grid
    // "10,10,250,70" ends at 260 and 80, which leaves a border of 10 on every side.
    TipPicture(int, int) : rt::BitmapData(270, 90, true, 0xC0101010) {}
};

// A first position drawn as given.
class FixedRandom : public rt::RandomSource {
public:
    explicit FixedRandom(uint64_t index) : index_(index) {}
    // Repeated draws give the same number, so nothing that draws from this source varies between
    // runs.
    uint64_t nextU64() override { return index_; }

private:
    uint64_t index_;
};

// Every picture the screen names, as plain swatches.
inline void defineStandInArt() {
    // Into this test's space: each test's runtime starts from the application's classes.
    auto& space = rt::DefinitionSpace::shared();
    auto swatch = rt::Value(fixture::Swatch::staticClass().object());
    std::vector<std::string> pictures = {"Back", "Back01", "Back02", "btnOkBg", "btnOkTxt", "ShaiziBtn"};
    // Five kinds for six heads add 30 names, such as "RoleIcon_4", to the six fixed ones. They all
    // share one swatch class.
    for (int n = 1; n <= 6; ++n)
        for (const char* kind : {"RoleIcon_", "head", "headBg", "selectedBg", "lightBg"})
            pictures.push_back(kind + std::to_string(n));
    for (const auto& name : pictures) space.define("asset.mainloadingii.register." + name, swatch);
    space.define("asset.mainloadingii.register.TipsBg", rt::Value(TipPicture::staticClass().object()));
    space.define("asset.mainloadingii.register.MainFigureBg", rt::Value(FigureBg::staticClass().object()));
    space.define("asset.mainloadingii.register.figureNameBg", rt::Value(rt::Sprite::staticClass().object()));
}

class CreationTest : public fakenet::QueueTest {
protected:
    void SetUp() override {
        QueueTest::SetUp();
        defineStandInArt();
        screen = std::make_unique<rt::HeadlessStage>(1000, 600);
        toplevel::StageReferance::setup(screen->stagePtr());
        // The names table has three lines: the first part of a name, then women's names, then
        // men's. Hence "aksoyayşe" or "aksoyali".
        setUpTexts("<>\nadmin\nküfür\n", "aksoy\nayşe\nali\n",
                   "noviceII.node.AddUserNameFrame.describt01:Bir ad seç\n"
                   "noviceII.node.AddUserNameFrame.describt03:Ad çok kısa\n"
                   "noviceII.node.AddUserNameFrame.describt04:Ad çok uzun\n"
                   "noviceII.node.AddUserNameFrame.describt05:Bu ad kullanılamaz\n"
                   "noviceII.view.AddUserNameFrame.checkNickErrorEvent2:Bağlantı hatası\n");
        instance::ComponentFactory::Instance().setup(creation::RegisterUIConfig::componentSet());
        account = std::make_shared<rt::ValueMap>();
        account->set("userId", rt::Value(2002));
        account->set("user", rt::Value("yeni"));
        account->set("site", rt::Value("vorna"));
        account->set("key", rt::Value("k1"));
    }
    void TearDown() override {
        // The view goes before the stage it sits on. The random source is handed over as a bare
        // pointer, so it is cleared here, before the fixture's own FixedRandom is destroyed.
        if (view) view->dispose();
        view.reset();
        creation::MainFigureView::setRandomSource(nullptr);
        screen.reset();
        QueueTest::TearDown();
    }
    // No text tables, as before they arrive.
    static void resetTexts() {
        manager::FilterWordManager::releaseState();
        manager::LanguageMgr::releaseState();
        manager::NamesLibManager::releaseState();
        manager::AgentFilterManager::releaseState();
    }
    static void setUpTexts(const std::string& dirty, const std::string& names, const std::string& language) {
        auto filter = std::make_shared<loader::FilterWordAnalyzer>();
        filter->analyze(rt::Value(dirty));
        manager::FilterWordManager::setup(filter);
        auto lib = std::make_shared<loader::NamesLibAnalyzer>();
        lib->analyze(rt::Value(names));
        manager::NamesLibManager::setup(lib);
        auto table = std::make_shared<loader::LanguageAnalyzer>();
        table->analyze(rt::Value(language));
        manager::LanguageMgr::setup(table);
    }
    // The screen with the first hero at this position (1 to 6).
    void open(int position, std::function<void()> continuation = [] {}) {
        // Positions count from 1 but the draw from 0, so open(3) draws 2. The source has to be in
        // place before create(), which picks the first hero.
        random = std::make_unique<FixedRandom>(uint64_t(position - 1));
        creation::MainFigureView::setRandomSource(random.get());
        view = creation::MainFigureView::create(account, std::move(continuation),
                                                gameloader::NewbieSPHelper::storeNameChosen);
        screen->stage().addChild(view);
    }
    void typeIntoName(const std::string& text) {
        // Typing goes through the focused field and so meets its input rules. setName() writes the
        // text directly, which lets a test put in a name longer than typing would allow.
        screen->stage().setFocus(std::static_pointer_cast<rt::InteractiveObject>(view->nameField()->shared_from_this()));
        screen->type(text);
    }
    void setName(const std::string& text) {
        view->nameField()->setText(text);
    }
    std::string describe() const { return view->describeText()->text(); }
    static std::string registerUrl() { return "http://site.test/visualizeregister"; }

    std::unique_ptr<rt::HeadlessStage> screen;
    std::unique_ptr<FixedRandom> random;
    rt::MapPtr account;
    std::shared_ptr<creation::MainFigureView> view;
};

} // namespace creationtest

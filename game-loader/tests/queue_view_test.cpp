/*
 * Shows the login queue view on a headless stage and reads back the texts, digit bitmaps and
 * position of its artwork. The stage reference is set up before a view is created, and the tests
 * call StageReferance::onResize themselves after a resize. Language tables are analysed from short
 * strings and handed to LanguageMgr directly, with no fetch.
 */
#include "game-loader/queue/LoginQueueView.h"

#include "loader/LanguageAnalyzer.h"
#include "manager/LanguageMgr.h"

#include "runtime/backend/headless/headless_stage.h"
#include "runtime/display/bitmap.h"
#include "runtime/loop/event_loop.h"
#include "runtime/text/text_field.h"
#include "runtime/tests/support/test_runtime.h"
#include "toplevel/StageReferance.h"

#include <gtest/gtest.h>

using gameloader::queue::LoginQueueView;
using gameloader::queue::QueueNumberAsset;
using toplevel::StageReferance;

namespace {

class QueueView : public ::testing::Test {
protected:
    void SetUp() override {
        screen = std::make_unique<rt::HeadlessStage>(1000, 600);
        screen->stage().setScaleMode("noScale");
        screen->stage().setAlign("TL");
        StageReferance::setup(screen->stagePtr());
    }
    // Declared before the screen and the view, so it is destroyed after them.
    rt::test::TestRuntime runtime{{.virtualClock = false}};
    std::string text(const char* name) {
        auto* field = dynamic_cast<rt::TextField*>(view->artwork()->getChildByName(name).get());
        // A missing field, or one of another type, gives "<missing>", so it can't be taken for an
        // empty text.
        return field ? field->text() : "<missing>";
    }
    rt::DisplayObjectContainer& numberPos() {
        return dynamic_cast<rt::DisplayObjectContainer&>(*view->artwork()->getChildByName("numberPos"));
    }
    std::unique_ptr<rt::HeadlessStage> screen;
    std::shared_ptr<LoginQueueView> view;
};

TEST_F(QueueView, ShowsCountWaitAndPlaceGlyphsCentredOnTheStage) {
    view = LoginQueueView::create(screen->stage());
    EXPECT_EQ(screen->stage().getChildAt(screen->stage().numChildren() - 1).get(), view.get());
    auto* art = view->artwork();
    EXPECT_EQ(art->x(), std::trunc((1000 - art->width()) / 2));
    EXPECT_EQ(art->y(), std::trunc((600 - art->height()) / 2));

    // The arguments are the wait in minutes, the place and the count; a wait of -2 shows the
    // estimating words.
    view->update(-2, 7, "1200");
    EXPECT_EQ(text("countTxt"), "1200");
    EXPECT_EQ(text("timeTxt"), "正在估算中");
    // Place 7: the glyphs "0" and "7", 15 pixels apart, each the strip's 20 x 22 cell.
    ASSERT_EQ(numberPos().numChildren(), 2);
    QueueNumberAsset strip;
    for (int i = 0; i < 2; ++i) {
        auto* bitmap = dynamic_cast<rt::Bitmap*>(numberPos().getChildAt(i).get());
        ASSERT_TRUE(bitmap);
        EXPECT_EQ(bitmap->x(), 15 * i);
        // A digit is its own index in the strip, so 7 is compared with the strip's columns 140 to
        // 159.
        int glyph = i == 0 ? 0 : 7;
        int lit = 0;
        for (int y = 0; y < 22; ++y)
            for (int x = 0; x < 20; ++x) {
                EXPECT_EQ(bitmap->bitmapData()->getPixel32(x, y), strip.getPixel32(glyph * 20 + x, y));
                // The top byte is the alpha. Counting pixels that are not clear keeps two empty
                // cells from passing as a match.
                lit += strip.getPixel32(glyph * 20 + x, y) >> 24 != 0;
            }
        EXPECT_GT(lit, 10) << "glyph " << glyph << " is drawn";
    }

    // Places are filled up to two digits, so 7 gave two glyphs and 123 gives three. A place of -1
    // shows none and clears the old ones.
    view->update(2, 123, "3");
    EXPECT_EQ(text("timeTxt"), "2  分钟");
    EXPECT_EQ(numberPos().numChildren(), 3);
    view->update(1, -1, "3");
    EXPECT_EQ(numberPos().numChildren(), 0);

    screen->resize(1400, 900);
    StageReferance::onResize();
    EXPECT_EQ(art->x(), std::trunc((1400 - art->width()) / 2));
    EXPECT_EQ(art->y(), std::trunc((900 - art->height()) / 2));
}

TEST_F(QueueView, WaitInTheLanguageTablesWordsOnceItArrivesAndItsOwnForAMissingKey) {
    view = LoginQueueView::create(screen->stage());
    view->update(-2, 7, "3");
    EXPECT_EQ(text("timeTxt"), "正在估算中");
    auto table = std::make_shared<loader::LanguageAnalyzer>();
    table->analyze(rt::Value("queue.LoginQueueView.estimating:Hesaplanıyor\n"));
    manager::LanguageMgr::setup(table);
    // Renews the wait already on show in the new table's words, without another update.
    view->refreshTexts();
    EXPECT_EQ(text("timeTxt"), "Hesaplanıyor");
    // This table lacks the minutes key, so the view's own word stands.
    view->update(2, 7, "3");
    EXPECT_EQ(text("timeTxt"), "2  分钟");

    // The two spaces after the colon belong to the word and separate it from the number.
    table = std::make_shared<loader::LanguageAnalyzer>();
    table->analyze(rt::Value("queue.LoginQueueView.minutes:  dakika\n"));
    manager::LanguageMgr::setup(table);
    view->refreshTexts();
    EXPECT_EQ(text("timeTxt"), "2  dakika");
}

TEST_F(QueueView, DisposeLeavesTheStageAndStopsFollowingResizes) {
    view = LoginQueueView::create(screen->stage());
    // This pointer keeps the artwork alive after dispose, so that its parent, playback and
    // position can still be read.
    auto art = view->artwork()->self<rt::MovieClip>();
    double x = art->x();
    view->dispose();
    EXPECT_EQ(view->parent(), nullptr);
    EXPECT_EQ(view->artwork(), nullptr);
    EXPECT_EQ(art->parent(), nullptr);
    EXPECT_FALSE(art->isPlaying());
    screen->resize(1400, 900);
    StageReferance::onResize();
    EXPECT_EQ(art->x(), x);
}

} // namespace

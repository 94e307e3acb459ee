/*
 * Plays short input scripts against a headless stage and checks when their steps run. Each test
 * parses a script, starts the player, then changes the stage or the log while moving loop time on.
 * The quit callback records the loop time, which shows when a held-back step was let go.
 */
#include "shell/input_player.h"

#include "runtime/backend/headless/headless_stage.h"
#include "runtime/display/sprite.h"
#include "runtime/loop/event_loop.h"
#include "runtime/text/text_field.h"
#include "runtime/tests/support/test_runtime.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

struct Player : ::testing::Test {
    rt::test::TestRuntime runtime;
    rt::EventLoop& loop = runtime.loop();
    std::filesystem::path dir = runtime.directory("shots");
    std::filesystem::path log = runtime.storage() / "vorna-shell.log";
    rt::HeadlessStage screen{1000, 600};
    std::vector<double> quits;

    // Planted before a player starts, so a log wait for "ready" that read the file from its
    // beginning would be met at once.
    void SetUp() override { appendLog("10:00:00 an earlier run's line: ready"); }
    // Opened for appending and closed again per line, with the line ending logLines-style readers
    // of the shell's log expect.
    void appendLog(const std::string& line) { std::ofstream(log, std::ios::app) << line << "\r\n"; }
    std::unique_ptr<shell::InputPlayer> play(const std::string& text) {
        auto player = std::make_unique<shell::InputPlayer>(shell::readInputScript(text), screen, dir, log,
                                                           [this] { quits.push_back(loop.now()); });
        player->start();
        return player;
    }
};

} // namespace

// A wait holds back what is written below it, whatever their times, until the object is
// drawn: inside a hidden parent it does not count.
TEST_F(Player, AWaitHoldsBackTheStepsBelowItUntilTheObjectIsDrawn) {
    auto player = play("0 wait name okButton\n"
                       "+0.5 tree after\n"
                       "1 quit\n");
    auto parent = std::make_shared<rt::Sprite>();
    // The button itself stays visible; only its parent is hidden, which must be enough to keep the
    // wait open.
    parent->setVisible(false);
    auto button = std::make_shared<rt::Sprite>();
    button->setName("okButton");
    parent->addChild(button);
    screen.stage().addChild(parent);
    // Both later steps would be long due by now if the wait did not hold them.
    loop.advance(3000);
    EXPECT_TRUE(quits.empty());
    ASSERT_TRUE(player->openWait());
    EXPECT_EQ(shell::describeWait(*player->openWait()), "line 1: wait name okButton");

    parent->setVisible(true);
    // The wait is met near 3000 ms. The quit at 1 s is already past and runs at once, although the
    // tree step is written above it; that one counts its half second from the wait and is not due
    // yet.
    loop.advance(200);
    EXPECT_FALSE(player->openWait());
    EXPECT_FALSE(std::filesystem::exists(dir / "after.json"));
    EXPECT_TRUE(quits.size() == 1 && quits[0] <= 3100) << "an absolute time already past runs at once";
    // 800 ms after the parent was shown, beyond the half second.
    loop.advance(600);
    EXPECT_TRUE(std::filesystem::exists(dir / "after.json")) << "half a second after the wait was met";
}

// Text waits look for a part of a drawn field's text; log waits for a line of this run.
TEST_F(Player, TextAndLogWaits) {
    auto player = play("0 wait log ready\n"
                       "0 wait text %99\n"
                       "0 quit\n");
    auto field = std::make_shared<rt::TextField>();
    // The wait asks for "%99" only, a part of this text.
    field->setText("Yükleniyor %99");
    screen.stage().addChild(field);
    loop.advance(500);
    EXPECT_TRUE(quits.empty()) << "a line from before the run does not count";
    // The first wait is met by this new line and the second by the field already on the stage, so
    // one more advance reaches the quit.
    appendLog("10:00:01 ready");
    loop.advance(500);
    EXPECT_EQ(quits.size(), 1u);
    EXPECT_FALSE(player->openWait());
}

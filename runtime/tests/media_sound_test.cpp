/*
 * Checks sound without an audio device: a file is loaded from a local HTTP server, played, and
 * compared with what the platform's recorder noted about each play. Loading has to complete first,
 * since play gives no channel before that. Times come from the loop's clock, so position and stop
 * time can be checked exactly.
 */
#include "runtime/loop/event_loop.h"
#include "runtime/media/sound.h"
#include "runtime/platform/platform.h"
#include "runtime/tests/support/http_test_server.h"
#include "runtime/tests/support/test_runtime.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

TEST(HeadlessSound, RecordsWhatWasPlayedAndWhen) {
    ::setenv("no_proxy", "127.0.0.1,localhost", 1);
    rt::test::TestRuntime runtime;
    auto& loop = runtime.loop();
    rt::test::HttpTestServer server;
    server.route("/intro.mp3", rt::test::ScriptedResponse{.body = std::string(3000, '\x01')});

    auto sound = std::make_shared<rt::Sound>();
    EXPECT_FALSE(sound->play()) << "nothing to play before it loaded";
    bool loaded = false;
    sound->addEventListener("complete", [&](rt::Event&) { loaded = true; });
    sound->load(std::make_shared<rt::HttpRequest>(server.url("/intro.mp3")));
    ASSERT_TRUE(loop.runUntil([&] { return loaded; }));

    loop.advance(500);
    double t0 = loop.now();
    auto channel = sound->play(250, 2, 0.8);
    ASSERT_TRUE(channel);
    bool ended = false;
    channel->addEventListener("soundComplete", [&](rt::Event&) { ended = true; });
    auto rec = rt::Platform::instance().recordingSound();
    ASSERT_EQ(rec->plays.size(), 1u);
    auto& p = rec->plays[0];
    EXPECT_EQ(p.url, server.url("/intro.mp3"));
    EXPECT_EQ(p.bytes, 3000u);
    EXPECT_EQ(p.startMs, 250);
    EXPECT_EQ(p.loops, 2);
    EXPECT_DOUBLE_EQ(p.volume, 0.8);
    EXPECT_EQ(p.atMs, t0);
    loop.advance(1000);
    // The start offset counts towards the position: 250 plus the 1000 ms just advanced.
    EXPECT_EQ(channel->position(), 1250);
    channel->stop();
    EXPECT_EQ(rec->plays[0].stoppedAtMs, t0 + 1000);

    // A play that runs out sends its completion from the loop.
    auto second = sound->play();
    second->addEventListener("soundComplete", [&](rt::Event&) { ended = true; });
    // Ending the play only queues the event. Listeners are not called from inside finish; the next
    // turn of the loop calls them.
    rec->finish(second->id());
    EXPECT_FALSE(ended);
    loop.advance(1);
    EXPECT_TRUE(ended);
}

} // namespace

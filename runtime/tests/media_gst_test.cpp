/*
 * Plays generated WAV bytes through GStreamer into fakesink, which discards the sound, and checks
 * when the completion callback comes. Playback takes real time, so the loop runs on the real clock
 * here and goes back to the virtual one at the end.
 */
#include "runtime/loop/event_loop.h"
#include "runtime/media/gst_sound_player.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A mono 16-bit PCM WAV of a tone.
std::shared_ptr<rt::ByteArray> wav(double seconds, int rate = 8000) {
    int samples = int(seconds * rate);
    auto b = std::make_shared<rt::ByteArray>();
    // WAV numbers are stored low byte first, so this must come before the first number is written.
    b->setEndian(rt::Endian::Little);
    b->writeUTFBytes("RIFF");
    // The RIFF size leaves out its own first 8 bytes: 0.3 s gives 2400 samples, 4800 data bytes
    // and a size of 4836.
    b->writeUnsignedInt(36 + samples * 2);
    b->writeUTFBytes("WAVEfmt ");
    b->writeUnsignedInt(16);
    b->writeShort(1);
    b->writeShort(1);
    b->writeUnsignedInt(rate);
    b->writeUnsignedInt(rate * 2);
    b->writeShort(2);
    b->writeShort(16);
    b->writeUTFBytes("data");
    b->writeUnsignedInt(samples * 2);
    for (int i = 0; i < samples; ++i)
        b->writeShort(int(8000 * std::sin(i * 2 * M_PI * 440 / rate)));
    return b;
}

TEST(GstSound, PlaysFromAPositionWithLoopsThenCompletes) {
    if (!rt::GstSoundPlayer::available()) GTEST_SKIP() << "GStreamer cannot start here";
    auto& loop = rt::EventLoop::instance();
    loop.useVirtualClock(false);
    loop.reset();
    rt::GstSoundPlayer player("fakesink");
    rt::SoundData data{"app:/intro.wav", wav(0.3)};

    bool done = false;
    auto t0 = std::chrono::steady_clock::now();
    uint64_t id = player.start(data, 100, 1, 0.5, [&] { done = true; });
    ASSERT_NE(id, 0u);
    ASSERT_TRUE(loop.runUntil([&] { return done; }, 5000));
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    // Two passes over the last 200 ms, in real time.
    EXPECT_GT(ms, 350);

    // Stopped early: no completion.
    done = false;
    id = player.start(data, 0, 5, 1, [&] { done = true; });
    // The condition never holds, so this is a plain 100 ms wait.
    loop.runUntil([] { return false; }, 100);
    player.stop(id);
    loop.runUntil([] { return false; }, 300);
    EXPECT_FALSE(done);
    EXPECT_EQ(player.position(id), -1);

    // Bytes that are no sound end at once instead of hanging.
    rt::SoundData junk{"x", std::make_shared<rt::ByteArray>(std::string_view("not a sound at all"))};
    player.start(junk, 0, 0, 1, [&] { done = true; });
    EXPECT_TRUE(loop.runUntil([&] { return done; }, 5000));
    loop.useVirtualClock(true);
    loop.reset();
}

} // namespace

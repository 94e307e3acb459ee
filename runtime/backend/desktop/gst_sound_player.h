#pragma once
// Sounds through GStreamer: one playbin per play. The encoded bytes that were loaded are
// fed to it from memory; without bytes it reads the address itself (http, https, or a
// file of the app directories, "app:/" and "app-storage:/"). Loops seek back to the start
// position at the end of the stream. On a machine without an audio device the sound
// runs into a clocked null sink, so completion comes at the same time as with a device.
#include "runtime/platform/sound_player.h"

#include <gst/gst.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace rt {

class GstSoundPlayer : public SoundPlayer {
public:
    GstSoundPlayer();
    ~GstSoundPlayer() override;
    GstSoundPlayer(const GstSoundPlayer&) = delete;
    GstSoundPlayer& operator=(const GstSoundPlayer&) = delete;

    uint64_t start(const SoundData& data, double startMs, int loops, double volume,
                   std::function<void()> onComplete) override;
    void stop(uint64_t id) override;
    void setVolume(uint64_t id, double volume) override;
    double position(uint64_t id) const override;

    // The audio sink element used for new plays ("autoaudiosink", or "fakesink" when no
    // device could be opened).
    const std::string& sinkName() const { return sink_; }
    void setSinkName(std::string factory) { sink_ = std::move(factory); }
    size_t playing() const { return plays_.size(); }
    // Plays that ended on a decoding or reading error.
    uint64_t failures() const { return failures_; }

    struct Play;

private:
    static gboolean onBus(GstBus*, GstMessage* m, gpointer play);
    void finish(uint64_t id, bool complete);

    std::string sink_;
    std::map<uint64_t, std::unique_ptr<Play>> plays_;
    uint64_t next_ = 0;
    uint64_t failures_ = 0;
};

// "file://..." for a local address, the address itself for http(s); "" for anything else.
std::string playableUri(const std::string& address);

} // namespace rt

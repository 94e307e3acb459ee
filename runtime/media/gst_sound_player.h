#pragma once
// Sound through GStreamer, for the desktop backend: each play is a playbin pipeline fed
// from a private temporary copy of the encoded bytes. Bus messages arrive through the
// bus's pollable descriptor, so the event loop waits on them like on sockets.
#include "runtime/loop/event_loop.h"
#include "runtime/media/sound.h"

#include <map>
#include <memory>
#include <string>

namespace rt {

class GstSoundPlayer final : public SoundPlayer, public IoSource {
public:
    // `sink`: the element that plays ("autoaudiosink"; tests use "fakesink").
    explicit GstSoundPlayer(std::string sink = "autoaudiosink");
    ~GstSoundPlayer() override;
    // False when GStreamer cannot start here (then nothing plays).
    static bool available();

    uint64_t start(const SoundData& data, double startMs, int loops, double volume,
                   std::function<void()> onComplete) override;
    void stop(uint64_t id) override;
    void setVolume(uint64_t id, double volume) override;
    double position(uint64_t id) const override;

    void collect(std::vector<pollfd>& fds, int& timeoutMs) override;
    void dispatch(std::span<const pollfd> fds) override;
    bool busy() const override { return false; }

private:
    struct Play;
    void finish(uint64_t id, bool complete);
    void handle(Play& p, void* message);

    std::string sink_;
    std::map<uint64_t, std::unique_ptr<Play>> plays_;
    uint64_t next_ = 0;
    bool registered_ = false;
};

} // namespace rt

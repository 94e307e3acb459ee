#pragma once
// Sounds loaded from an address and played through the active sound player.
//
//   auto s = std::make_shared<Sound>();
//   s->load(std::make_shared<HttpRequest>(url));     // "complete" or "ioError"
//   auto ch = s->play(0, 2, 0.5);                    // start ms, loops, volume
//   ch->stop();
// A channel sends "soundComplete" when the player says the last loop ended.
#include "runtime/events/event_dispatcher.h"
#include "runtime/net/http.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace rt {

// What a backend plays: the encoded bytes as they came, and where from.
struct SoundData {
    std::string url;
    BytesPtr bytes;
};

class SoundPlayer {
public:
    virtual ~SoundPlayer() = default;
    // Starts playing; `onComplete` runs on the event thread when the last loop ended.
    // Returns an id for stop and volume; 0 when it could not start.
    virtual uint64_t start(const SoundData& data, double startMs, int loops, double volume,
                           std::function<void()> onComplete) = 0;
    virtual void stop(uint64_t id) = 0;
    virtual void setVolume(uint64_t id, double volume) = 0;
    // Milliseconds played on the current loop, or -1 when unknown.
    virtual double position(uint64_t id) const = 0;
};

// Headless: records what was played and when (loop time), and stops.
class RecordingSoundPlayer : public SoundPlayer {
public:
    struct Play {
        uint64_t id;
        std::string url;
        size_t bytes;
        double startMs;
        int loops;
        double volume;
        double atMs;
        double stoppedAtMs = -1;
    };
    uint64_t start(const SoundData& data, double startMs, int loops, double volume,
                   std::function<void()> onComplete) override;
    void stop(uint64_t id) override;
    void setVolume(uint64_t id, double volume) override;
    double position(uint64_t id) const override;
    // Ends a play as if its last loop ran out (tests).
    void finish(uint64_t id);

    std::vector<Play> plays;

private:
    std::vector<std::pair<uint64_t, std::function<void()>>> pending_;
    uint64_t next_ = 0;
};

class SoundChannel : public EventDispatcher {
    VORNA_OBJECT(SoundChannel, EventDispatcher)
public:
    static constexpr const char* SOUND_COMPLETE = "soundComplete";
    explicit SoundChannel(uint64_t id = 0) : id_(id) {}
    ~SoundChannel() override = default;
    void stop();
    double volume() const { return volume_; }
    void setVolume(double v);
    double position() const;
    uint64_t id() const { return id_; }

private:
    friend class Sound;
    uint64_t id_;
    double volume_ = 1;
    bool stopped_ = false;
};
using SoundChannelPtr = std::shared_ptr<SoundChannel>;

class Sound : public EventDispatcher {
    VORNA_OBJECT(Sound, EventDispatcher)
public:
    Sound() = default;
    void load(HttpRequestPtr request);
    void close();
    // Null while nothing is loaded. Loops: how many times it plays after the first.
    SoundChannelPtr play(double startMs = 0, int loops = 0, double volume = 1);
    bool loaded() const { return bool(data_.bytes); }
    double bytesLoaded() const { return loader_ ? loader_->bytesLoaded : 0; }
    double bytesTotal() const { return loader_ ? loader_->bytesTotal : 0; }
    const std::string& url() const { return data_.url; }

private:
    HttpLoaderPtr loader_;
    ListenerGroup listeners_;
    SoundData data_;
};
using SoundPtr = std::shared_ptr<Sound>;

} // namespace rt

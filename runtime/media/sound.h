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
#include "runtime/platform/sound_player.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace rt {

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
    // What was loaded; null while nothing is.
    const BytesPtr& bytes() const { return data_.bytes; }

private:
    HttpLoaderPtr loader_;
    ListenerGroup listeners_;
    SoundData data_;
};
using SoundPtr = std::shared_ptr<Sound>;

} // namespace rt

/*
 * Loads a sound over HTTP and plays the bytes through the platform's sound player. load() relays
 * the loader's events as the sound's own and fills data_ on completion; play() then hands data_ to
 * the player and returns a channel holding the play's id. Both objects give out only weak
 * references in their callbacks, so neither is kept alive by a download or a play.
 */
#include "runtime/media/sound.h"

#include "runtime/loop/event_loop.h"
#include "runtime/platform/platform.h"

#include <algorithm>

namespace rt {

void SoundChannel::stop() {
    if (stopped_) return;
    stopped_ = true;
    if (id_) Platform::instance().sound()->stop(id_);
}

void SoundChannel::setVolume(double v) {
    volume_ = std::clamp(v, 0.0, 1.0);
    if (id_ && !stopped_) Platform::instance().sound()->setVolume(id_, volume_);
}

double SoundChannel::position() const {
    // A player such as GstSoundPlayer answers -1 for a play it no longer has; callers see 0
    // instead.
    return id_ ? std::max(0.0, Platform::instance().sound()->position(id_)) : 0;
}

void Sound::load(HttpRequestPtr request) {
    // Detaches the previous loader first, so its late events cannot be taken for those of the new
    // request. data_ stays, and the old sound remains playable until the new one completes.
    close();
    loader_ = std::make_shared<HttpLoader>();
    loader_->dataFormat = "binary";
    std::string url = request ? request->url : std::string();
    std::weak_ptr<Sound> weak = std::static_pointer_cast<Sound>(shared_from_this());
    // The loader's events are the sound's own.
    for (const char* type :
         {Event::OPEN, ProgressEvent::PROGRESS, ErrorEvent::IO_ERROR, ErrorEvent::SECURITY_ERROR}) {
        listeners_ += loader_->addEventListener(type, [weak](Event& e) {
            if (auto self = weak.lock()) self->dispatchEvent(e.clone());
        });
    }
    listeners_ += loader_->addEventListener(Event::COMPLETE, [weak, url](Event&) {
        auto self = weak.lock();
        if (!self) return;
        // Stored before the event goes out, so a "complete" listener can call play() directly.
        self->data_ = SoundData{url, self->loader_->data.bytes()};
        self->dispatchEvent(std::make_shared<Event>(Event::COMPLETE));
    });
    loader_->load(std::move(request));
}

void Sound::close() {
    // Listeners go first, so nothing the loader sends while closing is passed on.
    listeners_.clear();
    if (loader_) loader_->close();
}

SoundChannelPtr Sound::play(double startMs, int loops, double volume) {
    if (!data_.bytes) return nullptr;
    auto channel = std::make_shared<SoundChannel>();
    std::weak_ptr<SoundChannel> weak = channel;
    volume = std::clamp(volume, 0.0, 1.0);
    channel->volume_ = volume;
    channel->id_ = Platform::instance().sound()->start(
        data_, std::max(0.0, startMs), std::max(0, loops), volume, [weak] {
            auto c = weak.lock();
            // The player may post its completion and stop() may still come before it runs; the
            // flag then suppresses "soundComplete". If the channel has been dropped, the sound
            // plays on but nobody is told.
            if (!c || c->stopped_) return;
            c->stopped_ = true;
            c->dispatchEvent(std::make_shared<Event>(SoundChannel::SOUND_COMPLETE));
        });
    if (!channel->id_) return nullptr;
    return channel;
}

VORNA_DEFINE_CLASS(SoundChannel, "vorna.media.SoundChannel") {
    cls.method("stop", &SoundChannel::stop)
        .accessor("volume", &SoundChannel::volume, &SoundChannel::setVolume)
        .accessor("position", &SoundChannel::position);
}

VORNA_DEFINE_CLASS(Sound, "vorna.media.Sound") {
    cls.method("load", &Sound::load)
        .method("close", &Sound::close)
        .method("play", &Sound::play)
        .accessor("bytesLoaded", &Sound::bytesLoaded)
        .accessor("bytesTotal", &Sound::bytesTotal)
        .accessor("url", &Sound::url);
}

} // namespace rt

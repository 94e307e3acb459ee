#include "runtime/media/sound.h"

#include "runtime/loop/event_loop.h"
#include "runtime/platform/platform.h"

#include <algorithm>

namespace rt {

uint64_t RecordingSoundPlayer::start(const SoundData& data, double startMs, int loops, double volume,
                                     std::function<void()> onComplete) {
    uint64_t id = ++next_;
    plays.push_back(Play{id, data.url, data.bytes ? data.bytes->length() : 0, startMs, loops, volume,
                         EventLoop::instance().now()});
    pending_.emplace_back(id, std::move(onComplete));
    return id;
}

void RecordingSoundPlayer::stop(uint64_t id) {
    for (auto& p : plays)
        if (p.id == id && p.stoppedAtMs < 0) p.stoppedAtMs = EventLoop::instance().now();
    std::erase_if(pending_, [id](auto& p) { return p.first == id; });
}

void RecordingSoundPlayer::setVolume(uint64_t id, double volume) {
    for (auto& p : plays)
        if (p.id == id) p.volume = volume;
}

double RecordingSoundPlayer::position(uint64_t id) const {
    for (auto& p : plays)
        if (p.id == id) {
            double end = p.stoppedAtMs >= 0 ? p.stoppedAtMs : EventLoop::instance().now();
            return p.startMs + (end - p.atMs);
        }
    return -1;
}

void RecordingSoundPlayer::finish(uint64_t id) {
    auto it = std::find_if(pending_.begin(), pending_.end(), [id](auto& p) { return p.first == id; });
    if (it == pending_.end()) return;
    auto fn = std::move(it->second);
    pending_.erase(it);
    for (auto& p : plays)
        if (p.id == id) p.stoppedAtMs = EventLoop::instance().now();
    EventLoop::instance().post(std::move(fn));
}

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
    return id_ ? std::max(0.0, Platform::instance().sound()->position(id_)) : 0;
}

void Sound::load(HttpRequestPtr request) {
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
        self->data_ = SoundData{url, self->loader_->data.bytes()};
        self->dispatchEvent(std::make_shared<Event>(Event::COMPLETE));
    });
    loader_->load(std::move(request));
}

void Sound::close() {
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

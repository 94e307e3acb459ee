/*
 * Stands in for sound output by keeping a log of plays, timed by the event loop's clock. A play
 * stays in the log after it ends, while its completion callback waits in a second list until the
 * play is finished or stopped.
 */
#include "runtime/platform/sound_player.h"

#include "runtime/loop/event_loop.h"
#include "runtime/util/byte_array.h"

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
    // The callback is dropped without running: a stopped play does not complete.
    std::erase_if(pending_, [id](auto& p) { return p.first == id; });
}

void RecordingSoundPlayer::setVolume(uint64_t id, double volume) {
    for (auto& p : plays)
        if (p.id == id) p.volume = volume;
}

double RecordingSoundPlayer::position(uint64_t id) const {
    for (auto& p : plays)
        if (p.id == id) {
            // A stopped play's position stays frozen: begun from offset 500 at time 1000 and
            // stopped at 1600, it reports 1100.
            double end = p.stoppedAtMs >= 0 ? p.stoppedAtMs : EventLoop::instance().now();
            return p.startMs + (end - p.atMs);
        }
    return -1;
}

void RecordingSoundPlayer::finish(uint64_t id) {
    auto it = std::find_if(pending_.begin(), pending_.end(), [id](auto& p) { return p.first == id; });
    if (it == pending_.end()) return;
    auto fn = std::move(it->second);
    // Erased before posting, so a second finish() for this id does nothing.
    pending_.erase(it);
    for (auto& p : plays)
        if (p.id == id) p.stoppedAtMs = EventLoop::instance().now();
    EventLoop::instance().post(std::move(fn));
}

} // namespace rt

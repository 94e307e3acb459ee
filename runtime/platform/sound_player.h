#pragma once
// The platform's sound output: what a backend must offer to play encoded sounds.
// The desktop backend plays through its media framework; headless records.
#include "runtime/core/value.h"

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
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

} // namespace rt

#pragma once
// The tweening routine: moves numeric properties of any reflected object (alpha, x,
// y, scaleX, scaleY, rotation, ...) from their current values to targets over a time,
// on the event loop's frame ticks. Properties are read and written by name, so it
// works on every display object and on plain reflected objects alike.
//
//   Tween::to(sprite, 0.5, {{"alpha", 1}}, {.ease = Ease::SineOut,
//                                            .onComplete = [] { ... }});
//
// A tween holds its target weakly: when the target goes away the tween ends without
// calling back. Tweens made in the same turn update in the order they were made.
#include "runtime/core/object.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace rt {

enum class Ease { Linear, QuadIn, QuadOut, QuadInOut, SineIn, SineOut, SineInOut };

// The eased fraction for a linear fraction t in [0, 1] (clamped).
double applyEase(Ease ease, double t);

// Where a tween stands at a time since its start, delay excluded.
struct TweenPhase {
    double fraction = 0; // eased 0..1 from the start values towards the targets
    int cycle = 0;       // 0-based repeat being played
    bool finished = false;
};
// `repeat` counts extra cycles (-1 forever); with `yoyo` every odd cycle plays back.
TweenPhase tweenPhaseAt(double elapsedSeconds, double durationSeconds, int repeat, bool yoyo, Ease ease);

struct TweenOptions {
    Ease ease = Ease::QuadOut; // the routine's default easing
    double delay = 0;          // seconds before the tween starts
    int repeat = 0;            // extra cycles; -1 repeats forever
    bool yoyo = false;         // repeat backwards every other cycle
    // Later tweens of the same target take over the properties they share with this one.
    bool overwrite = true;
    std::function<void()> onStart;
    std::function<void()> onUpdate;
    std::function<void()> onRepeat;
    std::function<void()> onComplete;
};

using TweenProps = std::vector<std::pair<std::string, double>>;

class Tween : public std::enable_shared_from_this<Tween> {
public:
    // From the current values to `props`.
    static std::shared_ptr<Tween> to(const ObjectPtr& target, double seconds, TweenProps props,
                                     TweenOptions options = {});
    // From `from` to the current values (the target is set to `from` at once).
    static std::shared_ptr<Tween> from(const ObjectPtr& target, double seconds, TweenProps from,
                                       TweenOptions options = {});
    // Between given values.
    static std::shared_ptr<Tween> fromTo(const ObjectPtr& target, double seconds, TweenProps from,
                                         TweenProps to, TweenOptions options = {});
    // A call after a delay on the same clock ("delayedCall").
    static std::shared_ptr<Tween> delayedCall(double seconds, std::function<void()> fn);

    // Ends tweens of a target; with `complete` they jump to their end and call back.
    static void killTweensOf(const Object* target, bool complete = false);
    static bool isTweening(const Object* target);
    static size_t activeCount();

    // Stops without calling back (complete = false) or jumps to the end first.
    void kill(bool complete = false);
    bool active() const { return active_; }
    double duration() const { return duration_; }
    // Seconds since the start, delay excluded (negative while delayed).
    double elapsed() const;

    struct Track {
        std::string name;
        double start = 0;
        double end = 0;
        bool hasStart = false;
    };

    // Used by the scheduler.
    void step(double nowMs);

private:
    Tween() = default;
    static std::shared_ptr<Tween> make(const ObjectPtr& target, double seconds, std::vector<Track> tracks,
                                       TweenOptions options);
    void init();
    void render(double fraction);

    std::weak_ptr<Object> target_;
    const Object* targetKey_ = nullptr;
    bool hasTarget_ = false;
    double duration_ = 0;
    double startMs_ = 0;
    TweenOptions options_;
    std::vector<Track> tracks_;
    bool initialized_ = false;
    bool started_ = false;
    bool active_ = true;
    int lastCycle_ = 0;
    friend struct TweenScheduler;
};
using TweenPtr = std::shared_ptr<Tween>;

} // namespace rt

/*
 * Animates named numeric properties over time. The factory functions turn their property lists
 * into tracks for make, which can strip those properties from older tweens of the same target and
 * then registers the new tween with a per-runtime scheduler. On each frame tick the scheduler
 * calls step, which maps elapsed time to an eased fraction, writes the values and runs the
 * callbacks. A tween that ends is only marked inactive and leaves the list at a later prune, so
 * code walking the list has to test active_.
 */
#include "runtime/display/tween.h"

#include "runtime/loop/event_loop.h"
#include "runtime/platform/runtime.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <numbers>

namespace rt {

double applyEase(Ease ease, double t) {
    t = std::clamp(t, 0.0, 1.0);
    constexpr double pi = std::numbers::pi;
    switch (ease) {
    case Ease::Linear:
        return t;
    case Ease::QuadIn:
        return t * t;
    case Ease::QuadOut:
        return t * (2 - t);
    case Ease::QuadInOut:
        // The halves meet at t = 0.5: the first formula approaches 2 * 0.25 = 0.5 and the second
        // gives -1 + 3 * 0.5 = 0.5.
        return t < 0.5 ? 2 * t * t : -1 + (4 - 2 * t) * t;
    case Ease::SineIn:
        return 1 - std::cos(t * pi / 2);
    case Ease::SineOut:
        return std::sin(t * pi / 2);
    case Ease::SineInOut:
        return -(std::cos(pi * t) - 1) / 2;
    }
    return t;
}

// With duration 2 and repeat 1, an elapsed time of 3 is 1.5 cycles, giving cycle 1 at linear
// fraction 0.5; at 4 the tween is finished. A negative time gives fraction 0 in cycle 0.
TweenPhase tweenPhaseAt(double elapsed, double duration, int repeat, bool yoyo, Ease ease) {
    TweenPhase p;
    if (elapsed < 0) return p;
    double t = 1;
    if (repeat >= 0 && elapsed >= duration * (repeat + 1)) {
        // At or past the end of the last cycle (and at once for no duration).
        p.cycle = repeat;
        p.finished = true;
    } else if (duration > 0) {
        double cycles = elapsed / duration;
        // The cap keeps the conversion to int in range for endless repeats; applyEase clamps the
        // larger t that results.
        p.cycle = int(std::min(std::floor(cycles), double(INT_MAX)));
        t = cycles - p.cycle;
    }
    double e = applyEase(ease, t);
    // A yoyo whose last cycle is odd, such as repeat 1, finishes at fraction 0, back on its start
    // values.
    p.fraction = (yoyo && p.cycle % 2 == 1) ? 1 - e : e;
    return p;
}

// One per runtime: its frame callback is on that runtime's loop.
struct TweenScheduler : RuntimeService {
    std::vector<TweenPtr> tweens;
    uint64_t frameId = 0;
    bool registered = false;

    static TweenScheduler& get() { return Runtime::current().service<TweenScheduler>(); }
    ~TweenScheduler() override {
        if (registered) EventLoop::instance().removeFrameCallback(frameId);
    }

    void prune() {
        std::erase_if(
            tweens, [](const TweenPtr& t) { return !t->active_ || (t->hasTarget_ && t->target_.expired()); });
    }

    void add(TweenPtr t) {
        prune();
        EventLoop& loop = EventLoop::instance();
        // The frame callback is needed only while tweens are listed: the first one adds it, and
        // tick removes it once the list is empty.
        if (tweens.empty()) {
            // Also recovers after the loop dropped every frame callback (tests reset it).
            if (registered) loop.removeFrameCallback(frameId);
            frameId = loop.addFrameCallback([] { get().tick(); });
            registered = true;
        }
        tweens.push_back(std::move(t));
    }

    void tick() {
        double now = EventLoop::instance().now();
        // Tweens added by callbacks during this tick start with the next one.
        std::vector<TweenPtr> current = tweens;
        // Tested at each tween's turn, because a callback of an earlier one may have ended it
        // during this tick.
        for (const TweenPtr& t : current)
            if (t->active_) t->step(now);
        prune();
        if (tweens.empty() && registered) {
            EventLoop::instance().removeFrameCallback(frameId);
            registered = false;
        }
    }
};

std::shared_ptr<Tween> Tween::make(const ObjectPtr& target, double seconds, std::vector<Track> tracks,
                                   TweenOptions options) {
    auto t = std::shared_ptr<Tween>(new Tween());
    t->target_ = target;
    // Kept only to compare identities and never dereferenced; access to the object goes through
    // target_.
    t->targetKey_ = target.get();
    t->hasTarget_ = target != nullptr;
    t->duration_ = std::max(0.0, std::isnan(seconds) ? 0.0 : seconds);
    t->options_ = std::move(options);
    t->tracks_ = std::move(tracks);
    t->startMs_ = EventLoop::instance().now();

    // Only shared properties are taken over: a new tween of "x" leaves "alpha" running in an older
    // one. An older tween left without tracks ends with no onComplete call.
    if (target && t->options_.overwrite) {
        for (const TweenPtr& other : TweenScheduler::get().tweens) {
            if (!other->active_ || other->targetKey_ != target.get()) continue;
            std::erase_if(other->tracks_, [&](const Track& tr) {
                return std::any_of(t->tracks_.begin(), t->tracks_.end(),
                                   [&](const Track& mine) { return mine.name == tr.name; });
            });
            if (other->tracks_.empty()) other->active_ = false;
        }
    }
    TweenScheduler::get().add(t);
    // A tween without delay takes its start values now; it first draws at the next frame.
    if (t->options_.delay <= 0) t->init();
    return t;
}

std::shared_ptr<Tween> Tween::to(const ObjectPtr& target, double seconds, TweenProps props,
                                 TweenOptions options) {
    std::vector<Track> tracks;
    // The false flag leaves the start value to init, so a delayed tween starts from what the
    // property holds when the delay is over.
    for (auto& [name, value] : props)
        tracks.push_back({name, 0, value, false});
    return make(target, seconds, std::move(tracks), std::move(options));
}

std::shared_ptr<Tween> Tween::from(const ObjectPtr& target, double seconds, TweenProps fromProps,
                                   TweenOptions options) {
    std::vector<Track> tracks;
    // The current values are all read before the loop below writes any, since setting one property
    // may change another.
    for (auto& [name, value] : fromProps) {
        double current = target ? target->get(name).toNumber() : 0;
        tracks.push_back({name, value, current, true});
    }
    if (target)
        for (auto& [name, value] : fromProps)
            target->set(name, Value(value));
    return make(target, seconds, std::move(tracks), std::move(options));
}

std::shared_ptr<Tween> Tween::fromTo(const ObjectPtr& target, double seconds, TweenProps fromProps,
                                     TweenProps to, TweenOptions options) {
    std::vector<Track> tracks;
    for (auto& [name, value] : to) {
        Track tr{name, 0, value, false};
        // A property missing from fromProps starts at its current value, one found only there is
        // ignored, and the last of repeated names wins.
        for (auto& [fn, fv] : fromProps)
            if (fn == name) {
                tr.start = fv;
                tr.hasStart = true;
            }
        tracks.push_back(tr);
    }
    return make(target, seconds, std::move(tracks), std::move(options));
}

// With no target, tracks or duration, the first step at or after the delay finishes the tween and
// so runs fn.
std::shared_ptr<Tween> Tween::delayedCall(double seconds, std::function<void()> fn) {
    TweenOptions o;
    o.delay = seconds;
    o.onComplete = std::move(fn);
    o.overwrite = false;
    return make(nullptr, 0, {}, std::move(o));
}

void Tween::killTweensOf(const Object* target, bool complete) {
    // Works on a copy because onComplete may add tweens, which changes the scheduler's list.
    std::vector<TweenPtr> current = TweenScheduler::get().tweens;
    for (const TweenPtr& t : current)
        if (t->active_ && t->targetKey_ == target) t->kill(complete);
}

bool Tween::isTweening(const Object* target) {
    for (const TweenPtr& t : TweenScheduler::get().tweens)
        if (t->active_ && t->targetKey_ == target && !(t->hasTarget_ && t->target_.expired())) return true;
    return false;
}

size_t Tween::activeCount() {
    size_t n = 0;
    // Delayed calls count too, as they have no target that could expire.
    for (const TweenPtr& t : TweenScheduler::get().tweens)
        if (t->active_ && !(t->hasTarget_ && t->target_.expired())) ++n;
    return n;
}

double Tween::elapsed() const {
    // The clock is in milliseconds: started at 1000 with a delay of 0.5, a tween at 2000 has 0.5
    // seconds elapsed.
    return (EventLoop::instance().now() - startMs_) / 1000.0 - options_.delay;
}

void Tween::init() {
    initialized_ = true;
    auto target = target_.lock();
    if (!target) return;
    for (Track& tr : tracks_) {
        if (!tr.hasStart) {
            tr.start = target->get(tr.name).toNumber();
            // A NaN start would make each value written for this track NaN.
            if (std::isnan(tr.start)) tr.start = 0;
            tr.hasStart = true;
        }
    }
}

void Tween::render(double fraction) {
    auto target = target_.lock();
    if (!target) return;
    // A track from 100 to 200 at fraction 0.25 writes 125.
    for (const Track& tr : tracks_)
        target->set(tr.name, Value(tr.start + (tr.end - tr.start) * fraction));
}

void Tween::kill(bool complete) {
    if (!active_) return;
    if (complete) {
        if (!initialized_) init();
        // An endless tween has no last cycle, so it jumps to the end of a single one.
        int repeat = options_.repeat < 0 ? 0 : options_.repeat;
        TweenPhase end =
            tweenPhaseAt(duration_ * (repeat + 1), duration_, repeat, options_.yoyo, options_.ease);
        render(end.fraction);
        // Cleared before the callback, so a kill from inside onComplete returns at once.
        active_ = false;
        if (options_.onComplete) options_.onComplete();
        return;
    }
    active_ = false;
}

void Tween::step(double nowMs) {
    if (!active_) return;
    if (hasTarget_ && target_.expired()) {
        active_ = false;
        return;
    }
    // A shared pointer keeps this tween alive through its own callbacks.
    TweenPtr keep = shared_from_this();
    double e = (nowMs - startMs_) / 1000.0 - options_.delay;
    if (e < 0) return;
    if (!initialized_) init();
    // Any callback may kill this tween, so active_ is tested again before the work that follows.
    if (!started_) {
        started_ = true;
        if (options_.onStart) options_.onStart();
        if (!active_) return;
    }
    TweenPhase p = tweenPhaseAt(e, duration_, options_.repeat, options_.yoyo, options_.ease);
    render(p.fraction);
    // A slow frame that passes several cycles gives one onRepeat call, not one per cycle.
    if (p.cycle != lastCycle_) {
        lastCycle_ = p.cycle;
        if (options_.onRepeat) options_.onRepeat();
        if (!active_) return;
    }
    if (options_.onUpdate) options_.onUpdate();
    if (p.finished && active_) {
        active_ = false;
        if (options_.onComplete) options_.onComplete();
    }
}

} // namespace rt

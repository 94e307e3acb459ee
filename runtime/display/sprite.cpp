/*
 * Gives containers their own vector drawing and pointer dragging, and adds clips that step through
 * numbered frames. Drawing, bounds and hit tests go to the sprite's Graphics, while the drag state
 * lives on a Stage that the sprite asks to begin or end a drag. Clips register themselves in a
 * shared map when constructed; advanceAll walks it, and both it and the goto calls end in
 * enterFrameNumber, which moves the current frame and runs its script.
 */
#include "runtime/display/sprite.h"

#include "runtime/display/geom_values.h"
#include "runtime/display/stage.h"
#include "runtime/util/numbers.h"

#include <algorithm>
#include <map>

namespace rt {

Sprite::Sprite() : graphics_(std::make_shared<Graphics>(this)) {}

Sprite::~Sprite() {
    if (Stage* s = Stage::primary(); s && s->dragged() == this) s->endDrag(this);
}

void Sprite::renderContent(RenderContext& ctx) const {
    graphics_->render(ctx.cr, ctx.alpha);
}
RectF Sprite::contentBounds(bool includeStrokes) const {
    return graphics_->bounds(includeStrokes);
}
bool Sprite::hitTestContent(PointF local, bool shapeFlag) const {
    // Without shapeFlag the stroke-inclusive bounding box decides, so a point in an undrawn corner
    // of it still hits.
    return shapeFlag ? graphics_->hitTest(local) : graphics_->bounds(true).contains(local.x, local.y);
}

void Sprite::startDrag(bool lockCenter, std::optional<RectF> bounds) {
    // A sprite that is on no stage falls back to the primary one; with neither, the call does
    // nothing.
    Stage* s = stage() ? stage() : Stage::primary();
    if (s) s->beginDrag(self<Sprite>(), lockCenter, bounds);
}
void Sprite::stopDrag() {
    Stage* s = stage() ? stage() : Stage::primary();
    if (s) s->endDrag(this);
}
bool Sprite::dragging() const {
    Stage* s = stage() ? stage() : Stage::primary();
    return s && s->dragged() == this;
}

Value Sprite::hitAreaValue() const {
    auto h = hitArea();
    return h ? Value(h) : Value(nullptr);
}
void Sprite::setHitAreaValue(Value v) {
    setHitArea(v.as<Sprite>());
}

Value Sprite::startDragValue(Args args) {
    bool lock = !args.empty() && args[0].toBool();
    std::optional<RectF> b;
    if (args.size() > 1 && !args[1].isNullish()) b = rectFromValue(args[1]);
    startDrag(lock, b);
    return {};
}

VORNA_DEFINE_CLASS(Sprite, "vorna.display.Sprite") {
    cls.constructor<>()
        .accessor("graphics", &Sprite::graphicsPtr)
        .accessor("buttonMode", &Sprite::buttonMode, &Sprite::setButtonMode)
        .accessor("useHandCursor", &Sprite::useHandCursor, &Sprite::setUseHandCursor)
        .accessor("hitArea", &Sprite::hitAreaValue, &Sprite::setHitAreaValue)
        .methodWithArgs("startDrag", &Sprite::startDragValue)
        .method("stopDrag", &Sprite::stopDrag);
}

// --- timeline clips ---

namespace {
// Never destroyed: this map is first used after module statics that hold clips (a stage
// kept by a module) were registered, so it would die before them at exit.
std::map<const MovieClip*, bool>& clips() {
    static auto* m = new std::map<const MovieClip*, bool>;
    return *m;
}
} // namespace

MovieClip::MovieClip() {
    clips()[this] = true;
}
MovieClip::~MovieClip() {
    clips().erase(this);
}

void MovieClip::setTotalFrames(int n) {
    // At least one frame keeps the clamp range in enterFrameNumber valid. Shrinking from 10 frames
    // to 5 while on frame 8 enters frame 5 and runs its script.
    total_ = std::max(1, n);
    if (current_ > total_) enterFrameNumber(total_);
}

void MovieClip::addFrameScript(int frame, std::function<void(MovieClip&)> fn) {
    if (frame < 1) return;
    // A script for frame 3 on an empty list grows it to three slots and fills the last; the empty
    // ones are skipped on entry.
    if (size_t(frame) > scripts_.size()) scripts_.resize(size_t(frame));
    scripts_[size_t(frame - 1)] = std::move(fn);
}

void MovieClip::addFrameLabel(std::string label, int frame) {
    labels_.emplace_back(std::move(label), frame);
}

int MovieClip::resolveFrame(const Value& frame) const {
    if (frame.isText()) {
        // Labels win over numbers: "5" is read as frame 5 only when no label has that text. Among
        // equal labels the first added counts.
        for (auto& [l, f] : labels_)
            if (l == *frame.text()) return f;
        double n = frame.toNumber();
        if (std::isnan(n)) throw ArgumentError("Frame label " + *frame.text() + " not found in scene.", 2109);
        return clampToInt(n);
    }
    return frame.toInt();
}

void MovieClip::enterFrameNumber(int f) {
    f = std::clamp(f, 1, total_);
    bool changed = f != current_;
    current_ = f;
    if (changed) {
        frameChanged();
        touch();
    }
    // Entering the frame the clip is already on still runs its script. The script may drop the
    // last reference to the clip or replace its own slot, so the clip and a copy of the function
    // are held during the call.
    if (size_t(f) <= scripts_.size() && scripts_[size_t(f - 1)]) {
        auto keep = self<MovieClip>();
        auto fn = scripts_[size_t(f - 1)];
        fn(*this);
    }
}

void MovieClip::gotoAndStop(Value frame) {
    // Set before the frame is entered, so a script there that calls play() has the last word.
    playing_ = false;
    enterFrameNumber(resolveFrame(frame));
}
void MovieClip::gotoAndPlay(Value frame) {
    playing_ = true;
    enterFrameNumber(resolveFrame(frame));
}
void MovieClip::play() {
    playing_ = true;
}
void MovieClip::stop() {
    playing_ = false;
}
void MovieClip::nextFrame() {
    playing_ = false;
    if (current_ < total_) enterFrameNumber(current_ + 1);
}
void MovieClip::prevFrame() {
    playing_ = false;
    if (current_ > 1) enterFrameNumber(current_ - 1);
}

void MovieClip::advanceAll() {
    // Frame scripts can create or destroy clips, which changes the map, so the playing clips are
    // collected first and held weakly.
    std::vector<std::weak_ptr<MovieClip>> playing;
    for (auto& [clip, on] : clips())
        if (clip->playing_ && clip->total_ > 1) {
            auto w = const_cast<MovieClip*>(clip)->weak_from_this();
            if (auto sp = w.lock()) playing.push_back(std::static_pointer_cast<MovieClip>(sp));
        }
    // An earlier clip's script may have stopped or destroyed this one, hence the second check.
    // Frame 10 of 10 wraps to 1.
    for (auto& w : playing)
        if (auto c = w.lock(); c && c->playing_)
            c->enterFrameNumber(c->current_ >= c->total_ ? 1 : c->current_ + 1);
}

VORNA_DEFINE_CLASS(MovieClip, "vorna.display.MovieClip") {
    cls.constructor<>()
        .accessor("currentFrame", &MovieClip::currentFrame)
        .accessor("totalFrames", &MovieClip::totalFrames)
        .accessor("isPlaying", &MovieClip::isPlaying)
        .method("gotoAndStop", &MovieClip::gotoAndStop)
        .method("gotoAndPlay", &MovieClip::gotoAndPlay)
        .method("play", &MovieClip::play)
        .method("stop", &MovieClip::stop)
        .method("nextFrame", &MovieClip::nextFrame)
        .method("prevFrame", &MovieClip::prevFrame);
}

} // namespace rt

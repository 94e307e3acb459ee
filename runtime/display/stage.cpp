/*
 * Maps the window onto the authored content and turns raw input into events on the display tree.
 * Pointer calls convert the position to stage space, work out the object underneath, send over and
 * out events for any change and then send their own event. Keys and text go to the focused object,
 * with keys falling back to the stage. The object under the pointer, the pressed object, the focus
 * and the dragged sprite are remembered between calls. Once per frame, clips advance before the
 * frame events are broadcast.
 */
#include "runtime/display/stage.h"

#include "runtime/display/geom_values.h"
#include "runtime/display/sprite.h"
#include "runtime/loop/event_loop.h"
#include "runtime/util/text.h"

#include <algorithm>

namespace rt {

namespace {
// The first stage constructed while this is empty takes the place. It is not an owning pointer, so
// the destructor has to clear it.
Stage* primaryStage = nullptr;
}

Stage::Stage(int contentWidth, int contentHeight)
    : contentWidth_(std::max(1, contentWidth)), contentHeight_(std::max(1, contentHeight)),
      windowWidth_(contentWidth_), windowHeight_(contentHeight_) {
    if (!primaryStage) primaryStage = this;
    setStageRecursive(this);
    setTabEnabled(false);
}

Stage::~Stage() {
    if (primaryStage == this) primaryStage = nullptr;
}

Stage* Stage::primary() {
    return primaryStage;
}
void Stage::setPrimary(Stage* s) {
    primaryStage = s;
}

// An empty name means "showAll", and every name but "noScale" scales the content to fit.
void Stage::setScaleMode(std::string m) {
    if (m != "noScale") m = m.empty() ? "showAll" : m;
    if (m == scaleMode_) return;
    // The reported size depends on the mode, so it is read before the switch. With content 800x600
    // in a window 1000x700, going to "noScale" changes it to 1000x700 and sends a resize.
    int w = stageWidth(), h = stageHeight();
    scaleMode_ = std::move(m);
    touch();
    if (w != stageWidth() || h != stageHeight()) dispatchEvent(std::make_shared<Event>(Event::RESIZE));
}

void Stage::setAlign(std::string a) {
    // Kept upper case as given; only the letters count.
    align_ = toUpper(a);
    touch();
}

int Stage::stageWidth() const {
    return scaleMode_ == "noScale" ? windowWidth_ : contentWidth_;
}
int Stage::stageHeight() const {
    return scaleMode_ == "noScale" ? windowHeight_ : contentHeight_;
}

double Stage::frameRate() const {
    return EventLoop::instance().frameRate();
}
void Stage::setFrameRate(double fps) {
    // Written as a negation so that NaN is rejected along with zero and negative rates.
    if (!(fps > 0)) return;
    EventLoop::instance().setFrameRate(std::clamp(fps, 0.01, 1000.0));
}

void Stage::setQuality(std::string q) {
    quality_ = toLower(q);
    touch();
}

void Stage::setColor(uint32_t c) {
    color_ = c & 0xFFFFFF;
    touch();
}

void Stage::setFullScreenSize(int w, int h) {
    fullScreenWidth_ = std::max(0, w);
    fullScreenHeight_ = std::max(0, h);
}

// Maps stage space to window space. Content 800x600 in a window 1000x900 gets the smaller ratio,
// 1.25, and so covers 1000x750; centred, it starts at y 75, and with "T" at 0.
Affine Stage::windowMatrix() const {
    double s = 1;
    double sw = stageWidth(), sh = stageHeight();
    if (scaleMode_ != "noScale")
        s = std::min(windowWidth_ / double(contentWidth_), windowHeight_ / double(contentHeight_));
    // Under noScale the authored area is what alignment places.
    double w = (scaleMode_ == "noScale" ? contentWidth_ : sw) * s,
           h = (scaleMode_ == "noScale" ? contentHeight_ : sh) * s;
    // Left wins over right and top over bottom when both letters are given; with neither, that
    // axis is centred.
    bool left = align_.find('L') != std::string::npos, right = align_.find('R') != std::string::npos;
    bool top = align_.find('T') != std::string::npos, bottom = align_.find('B') != std::string::npos;
    double tx = left ? 0 : right ? windowWidth_ - w : (windowWidth_ - w) / 2;
    double ty = top ? 0 : bottom ? windowHeight_ - h : (windowHeight_ - h) / 2;
    if (scaleMode_ == "noScale") {
        // The stage's own origin moves with the alignment; under "TL" it is the window's corner.
        return {1, 0, 0, 1, std::round(tx), std::round(ty)};
    }
    return {s, 0, 0, s, tx, ty};
}

void Stage::resizeWindow(int w, int h) {
    w = std::max(1, w), h = std::max(1, h);
    if (w == windowWidth_ && h == windowHeight_) return;
    windowWidth_ = w, windowHeight_ = h;
    touch();
    dispatchEvent(std::make_shared<Event>(Event::RESIZE));
}

void Stage::setActive(bool on) {
    if (on == active_) return;
    active_ = on;
    broadcast(on ? Event::ACTIVATE : Event::DEACTIVATE);
}

void Stage::showSoftKeyboard(const RectF& rect) {
    // Stored before the event goes out, so a listener can already read the new rectangle.
    softKeyboardRect_ = rect;
    auto f = focus();
    EventDispatcher* target = f ? static_cast<EventDispatcher*>(f.get()) : this;
    target->dispatchEvent(std::make_shared<SoftKeyboardEvent>(SoftKeyboardEvent::ACTIVATE));
}

void Stage::hideSoftKeyboard() {
    // Read before clearing, so hiding a keyboard that has no rectangle sends nothing.
    bool was = !softKeyboardRect_.isEmpty();
    softKeyboardRect_ = {};
    if (!was) return;
    auto f = focus();
    EventDispatcher* target = f ? static_cast<EventDispatcher*>(f.get()) : this;
    target->dispatchEvent(std::make_shared<SoftKeyboardEvent>(SoftKeyboardEvent::DEACTIVATE));
}

void Stage::setFocus(std::shared_ptr<InteractiveObject> obj) {
    auto old = focus();
    if (old == obj) return;
    // Changed before anyone is told, so the hooks and listeners below already see the new focus.
    // The old object hears first, and each object's hook runs before its event.
    focus_ = obj;
    if (old) {
        old->focusChanged(false);
        auto e = std::make_shared<FocusEvent>(FocusEvent::FOCUS_OUT);
        e->relatedObject = obj;
        old->dispatchEvent(e);
    }
    if (obj) {
        obj->focusChanged(true);
        auto e = std::make_shared<FocusEvent>(FocusEvent::FOCUS_IN);
        e->relatedObject = old;
        obj->dispatchEvent(e);
    }
}

// --- hit testing ---

namespace {
// Miss means the point passed through, Target names the object that takes it, and Claim means
// something was hit that takes no input itself, leaving an ancestor to answer.
enum class HitKind { Miss, Claim, Target };
struct Hit {
    HitKind kind = HitKind::Miss;
    InteractiveObject* target = nullptr;
};

Hit claimBy(const DisplayObject& obj) {
    if (obj.isInteractive() && static_cast<const InteractiveObject&>(obj).mouseEnabled())
        return {HitKind::Target, const_cast<InteractiveObject*>(static_cast<const InteractiveObject*>(&obj))};
    return {};
}

// local is the point in obj's own space and global the same point on the stage, which masks and
// hit areas need because they can sit elsewhere in the tree.
Hit hitAt(const DisplayObject& obj, PointF local, PointF global) {
    if (!obj.visible() || obj.isMask()) return {};
    if (obj.mask() && !obj.mask()->hitTestPoint(global.x, global.y, true)) return {};
    if (auto* sprite = dynamic_cast<const Sprite*>(&obj)) {
        // A hit area replaces the sprite's own drawing and its children altogether, so neither is
        // looked at.
        if (auto area = sprite->hitArea())
            return area->hitTestPoint(global.x, global.y, true) ? claimBy(obj) : Hit{};
    }
    if (obj.isContainer()) {
        auto& c = static_cast<const DisplayObjectContainer&>(obj);
        auto& kids = c.children();
        // Later children are drawn on top, so the search runs from the back of the list.
        for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
            const DisplayObject& child = **it;
            Hit r = hitAt(child, child.matrix().inverted().apply(local), global);
            if (r.kind == HitKind::Miss) continue;
            // With mouseChildren off, a hit on a child counts as a hit on this container, as does
            // a Claim from a plain shape.
            if (r.kind == HitKind::Target && c.mouseChildren()) return r;
            Hit mine = claimBy(obj);
            if (mine.kind == HitKind::Target) return mine;
            // This container takes no input: the point falls through to what lies below.
        }
        // The container's own drawing lies beneath its children, so it is tested last.
        if (obj.hitTestContent(local, true)) return claimBy(obj);
        return {};
    }
    if (!obj.hitTestContent(local, true)) return {};
    return obj.isInteractive() ? claimBy(obj) : Hit{HitKind::Claim, nullptr};
}

// Lists the object and its interactive ancestors, innermost first.
std::vector<std::shared_ptr<InteractiveObject>> chainOf(const std::shared_ptr<InteractiveObject>& t) {
    std::vector<std::shared_ptr<InteractiveObject>> out;
    for (DisplayObject* o = t.get(); o; o = o->parent())
        if (o->isInteractive())
            out.push_back(std::static_pointer_cast<InteractiveObject>(
                static_cast<InteractiveObject*>(o)->shared_from_this()));
    return out;
}
} // namespace

// Gives the stage itself when nothing takes the point, so the result is never empty.
std::shared_ptr<InteractiveObject> Stage::hitTarget(PointF p) const {
    auto& kids = children();
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
        const DisplayObject& child = **it;
        Hit r = hitAt(child, child.matrix().inverted().apply(p), p);
        if (r.kind == HitKind::Target && mouseChildren())
            return std::static_pointer_cast<InteractiveObject>(r.target->shared_from_this());
        // Something visible was hit but takes no input; it still blocks what lies below, and the
        // stage gets the point.
        if (r.kind != HitKind::Miss) break;
    }
    return std::static_pointer_cast<InteractiveObject>(const_cast<Stage*>(this)->shared_from_this());
}

std::string Stage::cursor() const {
    if (auto o = over_.lock())
        // The stage itself has no cursor of its own (and asking it would ask this again).
        for (DisplayObject* d = o.get(); d && d != this; d = d->parent())
            if (d->isInteractive()) {
                // The nearest object that asks for something other than the arrow wins, so a text
                // inside a button still shows the button's hand.
                auto c = static_cast<InteractiveObject*>(d)->cursor();
                if (c != "arrow") return c;
            }
    return "arrow";
}

// --- pointer routing ---

void Stage::setPointer(double wx, double wy) {
    // With a scale of 1.25 and the content starting at y 75, window point (125, 200) becomes stage
    // point (100, 100).
    pointer_ = windowMatrix().inverted().apply({wx, wy});
}

void Stage::dispatchPointer(const std::string& type, const std::shared_ptr<InteractiveObject>& target,
                            PointerModifiers mods, int delta,
                            const std::shared_ptr<InteractiveObject>& related, bool bubbles) {
    if (!target) return;
    // Worked out for each target, since one pointer move can send events to several objects with
    // different spaces.
    PointF local = target->globalToLocal(pointer_);
    auto e = std::make_shared<MouseEvent>(type, bubbles, false, local.x, local.y);
    e->stageX = pointer_.x, e->stageY = pointer_.y;
    e->delta = delta;
    e->buttonDown = buttonDown_;
    e->ctrlKey = mods.ctrl, e->altKey = mods.alt, e->shiftKey = mods.shift;
    e->relatedObject = related;
    target->dispatchEvent(e);
}

void Stage::updateOver(PointerModifiers mods) {
    auto target = hitTarget(pointer_);
    auto old = over_.lock();
    if (old == target) return;
    // Objects destroyed since the last move drop out here; the rest are held so that listeners
    // cannot free them midway.
    std::vector<std::shared_ptr<InteractiveObject>> oldChain;
    for (auto& w : overChain_)
        if (auto o = w.lock()) oldChain.push_back(o);
    auto newChain = chainOf(target);
    auto inChain = [](const auto& chain, const auto& o) {
        return std::find(chain.begin(), chain.end(), o) != chain.end();
    };

    // Stored before any event is sent, so a listener that asks for the cursor or causes another
    // update works from the new state. Moving between two buttons in one panel rolls out of the
    // first and over the second, while the panel, being in both chains, hears nothing.
    over_ = target;
    overChain_.assign(newChain.begin(), newChain.end());
    if (old) dispatchPointer(MouseEvent::MOUSE_OUT, old, mods, 0, target);
    // Leaving: innermost first.
    for (auto& o : oldChain)
        if (!inChain(newChain, o)) dispatchPointer(MouseEvent::ROLL_OUT, o, mods, 0, target, false);
    dispatchPointer(MouseEvent::MOUSE_OVER, target, mods, 0, old);
    // Entering: outermost first.
    for (auto it = newChain.rbegin(); it != newChain.rend(); ++it)
        if (!inChain(oldChain, *it)) dispatchPointer(MouseEvent::ROLL_OVER, *it, mods, 0, old, false);
}

void Stage::updateDrag() {
    auto s = drag_.sprite.lock();
    if (!s) return;
    // A sprite's x and y are in its parent's space, so the pointer is converted there first.
    PointF p = s->parent() ? s->parent()->globalToLocal(pointer_) : pointer_;
    double x = p.x - drag_.offset.x, y = p.y - drag_.offset.y;
    if (drag_.bounds) {
        RectF b = *drag_.bounds;
        // A negative size counts from the other edge.
        double l = std::min(b.x, b.right()), r = std::max(b.x, b.right());
        double t = std::min(b.y, b.bottom()), bt = std::max(b.y, b.bottom());
        // clamp needs its limits in order, hence the sorting above: x 100 with width -40 allows 60
        // to 100.
        x = std::clamp(x, l, r), y = std::clamp(y, t, bt);
    }
    s->setX(x);
    s->setY(y);
}

void Stage::beginDrag(const std::shared_ptr<Sprite>& s, bool lockCenter, std::optional<RectF> bounds) {
    drag_.sprite = s;
    drag_.bounds = bounds;
    if (lockCenter) {
        drag_.offset = {0, 0};
    } else {
        PointF p = s->parent() ? s->parent()->globalToLocal(pointer_) : pointer_;
        // Keeps the grabbed point under the pointer: a sprite at 50 grabbed at 60 has offset 10,
        // and a pointer at 75 puts it at 65.
        drag_.offset = {p.x - s->x(), p.y - s->y()};
    }
    // Applied at once, so centring and bounds take effect before the pointer moves.
    updateDrag();
}

void Stage::endDrag(const Sprite* s) {
    // A null argument ends any drag; another sprite's stop leaves the current one running.
    if (drag_.sprite.lock().get() == s || !s) drag_ = {};
}

void Stage::pointerMove(double wx, double wy, PointerModifiers mods) {
    setPointer(wx, wy);
    // The dragged sprite moves first, since that can change which object is under the pointer.
    updateDrag();
    updateOver(mods);
    dispatchPointer(MouseEvent::MOUSE_MOVE, over_.lock(), mods);
}

void Stage::pointerDown(double wx, double wy, PointerModifiers mods) {
    setPointer(wx, wy);
    // Set before the over update, so events sent from there already report the button as down.
    buttonDown_ = true;
    updateOver(mods);
    auto target = over_.lock();
    pressed_ = target;
    // The focus settles before mouseDown is sent. A press elsewhere clears it, unless the pressed
    // object lies inside the focused container.
    if (target && target.get() != this && target->takesFocusOnPress())
        setFocus(target);
    else if (auto f = focus();
             f && target.get() != f.get() &&
             !(f->isContainer() && static_cast<DisplayObjectContainer&>(*f).contains(target.get())))
        setFocus(nullptr);
    dispatchPointer(MouseEvent::MOUSE_DOWN, target, mods);
}

void Stage::pointerUp(double wx, double wy, PointerModifiers mods) {
    setPointer(wx, wy);
    buttonDown_ = false;
    updateOver(mods);
    auto target = over_.lock();
    dispatchPointer(MouseEvent::MOUSE_UP, target, mods);
    auto pressed = pressed_.lock();
    // Forgotten before the click is sent, so each press yields one click at most, and only when
    // released over the object it began on.
    pressed_.reset();
    if (pressed && pressed == target) dispatchPointer(MouseEvent::CLICK, target, mods);
}

void Stage::pointerWheel(double wx, double wy, int delta, PointerModifiers mods) {
    setPointer(wx, wy);
    updateOver(mods);
    dispatchPointer(MouseEvent::MOUSE_WHEEL, over_.lock(), mods, delta);
}

// --- keyboard ---

void Stage::sendKey(const char* type, unsigned keyCode, unsigned charCode, PointerModifiers mods) {
    auto f = focus();
    // A focused object that has left this stage gets no keys; the stage receives them instead, and
    // the stored focus is not changed.
    if (f && f->stage() != this) f.reset();
    auto e = std::make_shared<KeyboardEvent>(type, true, true, charCode, keyCode);
    e->ctrlKey = mods.ctrl, e->altKey = mods.alt, e->shiftKey = mods.shift;
    EventDispatcher* target = f ? static_cast<EventDispatcher*>(f.get()) : this;
    // False means a listener prevented the event, which stops both the object's default handling
    // and the Tab move.
    bool go = target->dispatchEvent(e);
    if (go && f && std::string_view(type) == KeyboardEvent::KEY_DOWN) f->keyDownDefault(*e);
    if (go && keyCode == keys::TAB && std::string_view(type) == KeyboardEvent::KEY_DOWN)
        moveFocusByTab(mods.shift);
}

namespace {
// Walks depth first. A hidden object takes its whole subtree out, while tabChildren off cuts only
// the descendants.
void collectTabbable(const DisplayObject& o, std::vector<InteractiveObject*>& out) {
    if (!o.visible()) return;
    if (o.isInteractive() && static_cast<const InteractiveObject&>(o).tabEnabled())
        out.push_back(const_cast<InteractiveObject*>(static_cast<const InteractiveObject*>(&o)));
    if (o.isContainer()) {
        auto& c = static_cast<const DisplayObjectContainer&>(o);
        if (!c.tabChildren()) return;
        for (auto& child : c.children())
            collectTabbable(*child, out);
    }
}
} // namespace

void Stage::moveFocusByTab(bool backwards) {
    std::vector<InteractiveObject*> order;
    for (auto& c : children())
        collectTabbable(*c, order);
    if (order.empty()) return;
    // Negative indices sort last, and the stable sort keeps tree order among equals: indices -1,
    // 2, 1 become 1, 2, -1.
    std::stable_sort(order.begin(), order.end(), [](InteractiveObject* a, InteractiveObject* b) {
        int ia = a->tabIndex() < 0 ? INT32_MAX : a->tabIndex(),
            ib = b->tabIndex() < 0 ? INT32_MAX : b->tabIndex();
        return ia < ib;
    });
    auto f = focus();
    auto at = std::find(order.begin(), order.end(), f.get());
    // A focus outside the list starts at the first entry, or the last when going backwards.
    // Otherwise the step wraps: of three entries, backwards from 0 gives (0 + 2) % 3 = 2. Adding n
    // - 1 avoids going below zero in an unsigned type.
    size_t n = order.size(), i;
    if (at == order.end())
        i = backwards ? n - 1 : 0;
    else
        i = (size_t(at - order.begin()) + (backwards ? n - 1 : 1)) % n;
    setFocus(std::static_pointer_cast<InteractiveObject>(order[i]->shared_from_this()));
}

void Stage::keyDown(unsigned keyCode, unsigned charCode, PointerModifiers mods) {
    sendKey(KeyboardEvent::KEY_DOWN, keyCode, charCode, mods);
}
void Stage::keyUp(unsigned keyCode, unsigned charCode, PointerModifiers mods) {
    sendKey(KeyboardEvent::KEY_UP, keyCode, charCode, mods);
}
void Stage::textInput(const std::string& utf8) {
    auto f = focus();
    // The stage is excluded because calling textInput on it would come straight back here.
    if (f && f.get() != this && f->stage() == this) f->textInput(utf8);
}

// --- frames ---

void Stage::broadcast(const std::string& type) {
    // Each object is locked just before its turn, because a listener may have destroyed it, and
    // each gets an event of its own.
    for (auto& w : DisplayObject::liveObjectsListening(type))
        if (auto o = w.lock()) o->dispatchEvent(std::make_shared<Event>(type));
}

// One flag for the whole process, shared by all stages.
bool& Stage::renderRequested() {
    static bool requested = false;
    return requested;
}

void Stage::broadcastFrame() {
    MovieClip::advanceAll();
    broadcast(Event::ENTER_FRAME);
    broadcast(Event::EXIT_FRAME);
    if (renderRequested()) {
        // Cleared before the broadcast, so a request made by a render listener is kept for the
        // next frame.
        renderRequested() = false;
        broadcast(Event::RENDER);
    }
}

// --- reflection ---

Value Stage::focusValue() const {
    auto f = focus();
    return f ? Value(f) : Value(nullptr);
}
void Stage::setFocusValue(Value v) {
    setFocus(v.as<InteractiveObject>());
}
Value Stage::softKeyboardRectValue() const {
    return rectToValue(softKeyboardRect_);
}

VORNA_DEFINE_CLASS(Stage, "vorna.display.Stage") {
    cls.accessor("stageWidth", &Stage::stageWidth, &Stage::setStageWidth)
        .accessor("stageHeight", &Stage::stageHeight, &Stage::setStageHeight)
        .accessor("scaleMode", &Stage::scaleModeValue, &Stage::setScaleMode)
        .accessor("align", &Stage::alignValue, &Stage::setAlign)
        .accessor("frameRate", &Stage::frameRate, &Stage::setFrameRate)
        .accessor("quality", &Stage::qualityValue, &Stage::setQuality)
        .accessor("color", &Stage::color, &Stage::setColor)
        .accessor("focus", &Stage::focusValue, &Stage::setFocusValue)
        .accessor("stageFocusRect", &Stage::stageFocusRect, &Stage::setStageFocusRect)
        .accessor("fullScreenWidth", &Stage::fullScreenWidth)
        .accessor("fullScreenHeight", &Stage::fullScreenHeight)
        .accessor("softKeyboardRect", &Stage::softKeyboardRectValue)
        .method("invalidate", &Stage::invalidate);
}

} // namespace rt

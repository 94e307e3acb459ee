/*
 * Keeps the stage and the logical size the game lays out against, and tells listeners when that
 * size changes. The setup call stores the stage weakly and, on Android, adds a scaled sprite as
 * layout root plus timers for the soft keyboard and for finding the game's notification object. A
 * stage resize recomputes the size, the setters mark what changed, and a commit sends one event; a
 * second pass follows when the next frame ends. The keyboard code slides a top-level object up and
 * must undo that shift before a new position is written. The same state is also registered for
 * access by name.
 */
#include "toplevel/StageReferance.h"

#include "toplevel/SceneFits.h"

#include "runtime/core/definition_space.h"
#include "runtime/display/input_events.h"
#include "runtime/platform/runtime_facts.h"

#include <algorithm>
#include <cmath>

namespace toplevel {

int StageReferance::_stageHeight = 0;
int StageReferance::_stageWidth = 0;
StageReferance::WeakStage StageReferance::_stage;
// Null unless setup ran on Android, so its presence doubles as the test for the scaled layout.
std::shared_ptr<rt::Sprite> StageReferance::androidProjection;
std::shared_ptr<rt::Timer> StageReferance::keyboardTimer;
// Paired with _keyboardOffset: this object currently sits that many pixels above its own place,
// and adding the offset to its y puts it back.
std::weak_ptr<rt::DisplayObject> StageReferance::_keyboardRoot;
std::shared_ptr<rt::Timer> StageReferance::sceneHookTimer;
std::shared_ptr<rt::EventDispatcher> StageReferance::_sceneEvents;
bool StageReferance::_stageMouseChildren = true;
double StageReferance::_keyboardOffset = 0;
std::shared_ptr<rt::EventDispatcher> StageReferance::eventDispatcher;
// Dirty flags for width and height, set by the size setters and cleared by commit.
std::map<std::string, bool> StageReferance::_dict;
bool StageReferance::battleViewport = false;
bool StageReferance::campaignViewport = false;
bool StageReferance::outskirtsViewport = false;
bool StageReferance::keyBoardEnable = true;
bool StageReferance::isDebug = false;

namespace {
constexpr const char* kWidthChange = "widthChange";
constexpr const char* kHeightChange = "heightChange";
// Both classes are looked up by these exact names at run time; a name that isn't found ends the
// lookup quietly.
constexpr const char* kNotificationManager = "zeltu.manager.NotificationManager";
constexpr const char* kDirector = "com.kordiax.game.Director";

rt::ListenerGroup& stageListeners() {
    static rt::ListenerGroup group;
    return group;
}
// Separate from the group above because this one listener is removed and added again with each
// layout pass, while the others stay until releaseState.
rt::ListenerHandle& frameListener() {
    static rt::ListenerHandle handle;
    return handle;
}
} // namespace

// Made on first use, so listeners can be added before setup.
rt::EventDispatcher& StageReferance::dispatcher() {
    if (!eventDispatcher) eventDispatcher = std::make_shared<rt::EventDispatcher>();
    return *eventDispatcher;
}

void StageReferance::setup(std::shared_ptr<rt::Stage> stage, bool debug) {
    // The stage is held weakly: once its owner destroys it, this test passes again.
    if (_stage || !stage) return;
    joinFramework();
    isDebug = debug;
    _stage = std::move(stage);
    auto& listeners = stageListeners();
    if (rt::RuntimeFacts::instance().platformCode() == "AND") {
        androidProjection = std::make_shared<rt::Sprite>();
        androidProjection->setName(VIEWPORT_NAME);
        _stage->addChild(androidProjection);
        // Created but not started; onKeyboard starts it when the keyboard opens.
        keyboardTimer = rt::Timer::create(100);
        keyboardTimer->addEventListener(rt::TimerEvent::TIMER, [](rt::Event&) { keepInputVisible(); });
        // A focused field receives the keyboard events; with nothing focused the stage does.
        auto keyboard = [](bool opened) {
            return [opened](rt::Event& e) {
                if (e.eventPhase() == rt::Event::Phase::Capturing || e.target() == _stage.get())
                    onKeyboard(opened);
            };
        };
        // Both registrations are needed: capture catches events aimed at a field below the stage,
        // the plain one those aimed at the stage itself. The handler's phase and target test drops
        // the bubbling copy of a field's event, so it isn't handled twice.
        for (bool capture : {true, false}) {
            listeners += _stage->addEventListener(rt::SoftKeyboardEvent::ACTIVATE, keyboard(true), capture);
            listeners += _stage->addEventListener(rt::SoftKeyboardEvent::DEACTIVATE, keyboard(false), capture);
        }
        // The city HUD's quest tracker button moves the tracker: the right-hand fit follows.
        listeners += _stage->addEventListener(rt::MouseEvent::CLICK, [](rt::Event& e) { taskTrackerToggled(e); }, true);
        // Looks for the game's notification object each 500 ms, at most 120 times, so for about
        // one minute.
        sceneHookTimer = rt::Timer::create(500, 120);
        sceneHookTimer->addEventListener(rt::TimerEvent::TIMER, [](rt::Event&) { bindSceneEvents(); });
        sceneHookTimer->start();
    }
    listenForNextFrame();
    // The raised priority runs this before stage resize listeners of lower priority, which then
    // read the new size.
    listeners += _stage->addEventListener(
        rt::Event::RESIZE, [](rt::Event&) { onResize(); }, false, RESIZE_PRIORITY);
    _stage->setStageFocusRect(false);
    onResize();
}

rt::DisplayObjectContainer* StageReferance::layoutRoot() {
    if (androidProjection) return androidProjection.get();
    return _stage.get();
}

std::shared_ptr<rt::DisplayObjectContainer> StageReferance::layoutRootPtr() {
    if (androidProjection) return androidProjection;
    return _stage.lock();
}

// Marks the change without telling anyone; width and height can thus both be set before commit
// sends a single event.
void StageReferance::setStageWidth(int w) {
    if (w == _stageWidth) return;
    _stageWidth = w;
    _dict[kWidthChange] = true;
}

void StageReferance::setStageHeight(int h) {
    if (h == _stageHeight) return;
    _stageHeight = h;
    _dict[kHeightChange] = true;
}

void StageReferance::commit() {
    if (!_dict[kWidthChange] && !_dict[kHeightChange]) return;
    // Cleared before the dispatch, so a listener that calls commit without a further change
    // doesn't send the event again.
    _dict[kWidthChange] = false;
    _dict[kHeightChange] = false;
    dispatcher().dispatchEvent(std::make_shared<rt::Event>(rt::Event::RESIZE));
}

rt::ListenerHandle StageReferance::addEventListener(std::string type, rt::EventDispatcher::Listener listener,
                                                    bool useCapture, int priority) {
    return dispatcher().addEventListener(std::move(type), std::move(listener), useCapture, priority);
}

void StageReferance::updateStageDimensions() {
    if (!_stage) return;
    const double W = _stage->stageWidth(), H = _stage->stageHeight();
    // Without the viewport, or in battle, the logical size is the stage's own pixel size.
    if (!androidProjection || battleViewport) {
        setStageWidth(int(W));
        setStageHeight(int(H));
        return;
    }
    // Portrait keeps the last landscape layout.
    if (W <= H || H <= 0) return;
    // The tighter axis decides, so the whole design fits and the other axis gains room. A 2400 x
    // 1080 screen gives min(2.4, 1.8) = 1.8 and a logical size of 1333 x 600. In campaign mode the
    // scale drops to 1.53 and the size grows to 1568 x 705.
    double scale = std::min(W / DESIGN_WIDTH, H / DESIGN_HEIGHT);
    if (campaignViewport) scale *= CAMPAIGN_SCALE;
    // The addend keeps an exact quotient such as 600 from dropping to 599.
    const int logicalWidth = int(std::floor(W / scale + 0.000001));
    const int logicalHeight = int(std::floor(H / scale + 0.000001));
    androidProjection->setScaleX(scale);
    androidProjection->setScaleY(scale);
    // Centres what rounding down left over: 2400 - 1333 * 1.8 = 0.6, so x is 0.3.
    androidProjection->setX((W - logicalWidth * scale) / 2);
    // Must come before setY: the slid object can be the viewport itself, and a later restore would
    // add the old offset to the fresh y.
    restoreKeyboardPosition();
    androidProjection->setY((H - logicalHeight * scale) / 2);
    setStageWidth(logicalWidth);
    setStageHeight(logicalHeight);
}

void StageReferance::onResize() {
    // Done here as well because updateStageDimensions can return early, in battle or portrait,
    // before its own restore. With the keyboard still open, the next timer tick slides the view
    // again.
    restoreKeyboardPosition();
    updateStageDimensions();
    commit();
    listenForNextFrame();
}

void StageReferance::listenForNextFrame() {
    // Several resizes within one frame share one pending listener.
    if (!_stage || frameListener().active()) return;
    frameListener() = _stage->addEventListener(rt::Event::EXIT_FRAME, [](rt::Event&) { onNextFrame(); });
}

void StageReferance::onNextFrame() {
    // A stage not sized yet is waited for, frame by frame.
    if (!_stage || _stage->stageWidth() == 0) return;
    // Removed only after the size check above, so an unsized stage keeps the listener for the next
    // frame.
    frameListener().remove();
    updateStageDimensions();
    commit();
    // Sent even when commit found no change, so listeners get a layout pass once the frame is
    // complete. After a real change they receive two events.
    dispatcher().dispatchEvent(std::make_shared<rt::Event>(rt::Event::RESIZE));
}

void StageReferance::onKeyboard(bool opened) {
    // The timer exists only where setup built the viewport; elsewhere this does nothing.
    if (!keyboardTimer) return;
    if (opened) {
        keyboardTimer->start();
        // Runs one tick at once instead of waiting for the timer's first.
        keepInputVisible();
    } else {
        keyboardTimer->stop();
        restoreKeyboardPosition();
    }
}

void StageReferance::keepInputVisible() {
    if (!_stage) return;
    auto focused = _stage->focus();
    const rt::RectF keyboard = _stage->softKeyboardRect();
    // No field to protect or no visible keyboard: the view goes back to its place.
    if (!focused || focused.get() == _stage.get() || keyboard.height <= 0) {
        restoreKeyboardPosition();
        return;
    }
    // The top-level ancestor: the last one before the stage.
    rt::DisplayObject* top = focused.get();
    while (top->parent() && top->parent() != _stage.get())
        top = top->parent();
    // Focus moved under another top-level object. The old one is put back first, or its offset
    // would be charged to the new one.
    if (top != _keyboardRoot.lock().get()) {
        restoreKeyboardPosition();
        _keyboardRoot = top->sharedSelf();
    }
    const rt::RectF bounds = focused->getBounds(nullptr);
    // The bounds already include the current slide, so adding _keyboardOffset recovers the unslid
    // bottom. With the bottom at 700 and the keyboard top at 500 the offset is 700 + 12 - 500 =
    // 212. On the next tick the bottom reads 488, 488 + 212 + 12 - 500 is again 212, and the view
    // stays still.
    const double offset =
        std::max(0.0, std::ceil(bounds.bottom() + _keyboardOffset + KEYBOARD_MARGIN - keyboard.top()));
    top->setY(top->y() + (_keyboardOffset - offset));
    _keyboardOffset = offset;
}

// Can be called repeatedly: after the first call the offset is zero and the root empty. If the
// slid object is already gone, just the state is cleared.
void StageReferance::restoreKeyboardPosition() {
    auto root = _keyboardRoot.lock();
    if (root && root.get() != _stage.get()) root->setY(root->y() + _keyboardOffset);
    _keyboardRoot.reset();
    _keyboardOffset = 0;
}

void StageReferance::bindSceneEvents() {
    auto space = rt::DefinitionSpace::sharedPtr();
    rt::ClassInfo* manager = space->findClass(kNotificationManager);
    // Not loaded yet: the timer keeps running and tries again.
    if (!manager) return;
    auto instance = manager->getStatic("instance").as<rt::EventDispatcher>();
    if (!instance) return;
    preferOutskirts2D();
    if (sceneHookTimer) {
        sceneHookTimer->stop();
        sceneHookTimer->removeAllEventListeners();
    }
    // The strong reference keeps the game's dispatcher alive while the fits listen to it, until
    // releaseState.
    _sceneEvents = std::move(instance);
    fits().bind(*_sceneEvents);
}

// Remembers the value even without a stage, then passes it to the stage and, if the game's
// director already has a 3D scene, to that scene too.
void StageReferance::setStageMouseChildren(bool on) {
    _stageMouseChildren = on;
    if (_stage) _stage->setMouseChildren(on);
    rt::ClassInfo* director = rt::DefinitionSpace::shared().findClass(kDirector);
    if (!director) return;
    rt::Value instance = director->getStatic("instance");
    if (!instance.isObject()) return;
    rt::Value scene = instance.get("stage3d");
    if (scene.isObject()) scene.set("touchableChildren", on);
}

void StageReferance::releaseState() {
    // The fits go first, while the stage, the viewport and the game's dispatcher they work with
    // are still held.
    _fits.reset();
    stageListeners().clear();
    frameListener().remove();
    if (keyboardTimer) keyboardTimer->stop();
    if (sceneHookTimer) sceneHookTimer->stop();
    if (androidProjection && androidProjection->parent()) androidProjection->parent()->removeChild(androidProjection);
    keyboardTimer.reset();
    sceneHookTimer.reset();
    androidProjection.reset();
    _sceneEvents.reset();
    _keyboardRoot.reset();
    _keyboardOffset = 0;
    _stage.reset();
    _stageWidth = _stageHeight = 0;
    _dict.clear();
    battleViewport = campaignViewport = outskirtsViewport = false;
    keyBoardEnable = true;
    isDebug = false;
    _stageMouseChildren = true;
    // The dispatcher object itself stays for the next setup; its listeners go.
    if (eventDispatcher) eventDispatcher->removeAllEventListeners();
}

namespace {
// Listeners added by name: the same type, function and phase remove them again. Never
// destroyed, so that no handle outlives the list at exit.
struct NamedListener {
    std::string type;
    rt::Value listener;
    bool capture;
    rt::ListenerHandle handle;
};
std::vector<NamedListener>& namedListeners() {
    static auto* list = new std::vector<NamedListener>();
    return *list;
}
// A missing argument reads as an empty value; the static gives the returned reference something
// lasting to point to.
const rt::Value& argAt(rt::Args a, size_t i) {
    static const rt::Value none;
    return i < a.size() ? a[i] : none;
}
} // namespace

rt::Value StageReferance::addEventListenerByName(rt::Args a) {
    const std::string type = argAt(a, 0).toString();
    const rt::Value listener = argAt(a, 1);
    if (!listener.isFunction()) return rt::Value();
    const bool capture = argAt(a, 2).toBool();
    auto& list = namedListeners();
    // Dead entries are swept before the duplicate check, otherwise one would block adding the same
    // listener again. A live duplicate is ignored and keeps its first priority.
    std::erase_if(list, [](const NamedListener& n) { return !n.handle.active(); });
    for (const NamedListener& n : list)
        if (n.type == type && n.capture == capture && n.listener == listener) return rt::Value();
    auto handle = addEventListener(
        type, [listener](rt::Event& e) { listener.call({rt::Value(e.shared_from_this())}); }, capture,
        argAt(a, 3).toInt());
    list.push_back({type, listener, capture, std::move(handle)});
    return rt::Value();
}

rt::Value StageReferance::removeEventListenerByName(rt::Args a) {
    const std::string type = argAt(a, 0).toString();
    const rt::Value listener = argAt(a, 1);
    const bool capture = argAt(a, 2).toBool();
    auto& list = namedListeners();
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->type != type || it->capture != capture || !(it->listener == listener)) continue;
        // Out of the list first, then removed.
        rt::ListenerHandle handle = std::move(it->handle);
        list.erase(it);
        handle.remove();
        // One match is enough, since adding refuses duplicates, and the erase has made the
        // iterator invalid.
        break;
    }
    return rt::Value();
}

// Accessors given just a getter are read-only by name. The mode flags are bound as plain
// variables: writing one doesn't lay anything out, the new value counts from the next onResize or
// frame pass.
VORNA_DEFINE_CLASS(StageReferance, "com.brelwick.toplevel.StageReferance") {
    // Writes by name go through the setters, so that `commit` sends the resize they ask for.
    cls.staticAccessor(
           "stageWidth", [] { return rt::Value(_stageWidth); }, [](rt::Value v) { setStageWidth(v.toInt()); })
        .staticAccessor(
            "stageHeight", [] { return rt::Value(_stageHeight); }, [](rt::Value v) { setStageHeight(v.toInt()); })
        .staticAccessor("gameStageWidth", [] { return rt::Value(gameStageWidth()); })
        .staticAccessor("gameStageHeight", [] { return rt::Value(gameStageHeight()); })
        .staticAccessor("gameScaleX", [] { return rt::Value(gameScaleX()); })
        .staticAccessor("gameScaleY", [] { return rt::Value(gameScaleY()); })
        .staticAccessor("layoutRoot", [] { return rt::Value(rt::ObjectPtr(layoutRootPtr())); })
        .staticAccessor(
            "stageMouseChildren", [] { return rt::Value(stageMouseChildren()); },
            [](rt::Value v) { setStageMouseChildren(v.toBool()); })
        .staticMember("addEventListener", rt::Value::function("addEventListener", &addEventListenerByName))
        .staticMember("removeEventListener", rt::Value::function("removeEventListener", &removeEventListenerByName))
        .staticVariable("battleViewport", &battleViewport)
        .staticVariable("campaignViewport", &campaignViewport)
        .staticVariable("outskirtsViewport", &outskirtsViewport)
        .staticVariable("keyBoardEnable", &keyBoardEnable)
        .staticVariable("isDebug", &isDebug)
        .staticMember("CAMPAIGN_SCALE", CAMPAIGN_SCALE)
        .staticMember("DESIGN_WIDTH", DESIGN_WIDTH)
        .staticMember("DESIGN_HEIGHT", DESIGN_HEIGHT)
        .staticMethod("commit", &StageReferance::commit)
        .staticMethod("onResize", &StageReferance::onResize)
        .staticMethod("getStageWidth", &StageReferance::stageWidth)
        .staticMethod("getStageHeight", &StageReferance::stageHeight);
    // The stage, for code that reaches this class by name (the device cache's repair).
    cls.staticAccessor(
        "stage", [] { return _stage ? rt::Value(rt::ObjectPtr(_stage.lock())) : rt::Value(nullptr); },
        [](rt::Value v) { _stage = v.as<rt::Stage>(); });
}

} // namespace toplevel

/*
 * Shows one tip at a time for the control under the pointer and hides it on roll-out. addTip
 * listens on a target; roll-over leads to showTip, which gets the tip for the target's style from
 * a cache or the factory, fills and places it, and adds it to the container. A tip either follows
 * the pointer or is placed once, centred if very wide and otherwise on the best side of its
 * target. The current target, its style and its tip are shared state that hiding clears. setup()
 * must come first, since without a container nothing is shown.
 */
#include "ui/tip/ShowTipManager.h"

#include "runtime/core/error.h"
#include "runtime/display/input_events.h"
#include "runtime/display/stage.h"
#include "toplevel/StageReferance.h"
#include "ui/ComponentFactory.h"
#include "ui/ComponentSetting.h"
#include "utils/IManualSize.h"

#include <cmath>
#include <cstdlib>

namespace ui {

// Together with ComponentSetting::debugPathLayout this keeps a tip on show when the pointer leaves
// its target.
bool ShowTipManager::TEST_CMD_SWITCH_HIDE = false;

namespace {

// Halves go up for negative values too: -2.5 gives -2, where std::round would give -3.
double roundHalfUp(double v) {
    return std::floor(v + 0.5);
}

// Only null-like values and empty text count as no data; a number 0 is data.
bool emptyTipData(const rt::Value& v) {
    return v.isNullish() || (v.isText() && v.text()->empty());
}

// Read by name, so that a component answers with its logical size.
double widthOf(const rt::DisplayObject& d) {
    return d.get("width").toNumber();
}
double heightOf(const rt::DisplayObject& d) {
    return d.get("height").toNumber();
}

// A manual tip size wins over a view rectangle, and that over the logical size. The target must
// have a display object, as the last case dereferences it.
rt::Point targetSize(ITipedDisplay& target) {
    rt::DisplayObject* d = target.asDisplayObject();
    if (auto* t = dynamic_cast<IManualTipTargetSize*>(d)) return {t->manualWidth(), t->manualHeight()};
    if (auto* m = dynamic_cast<IManualSize*>(d)) return {m->viewRectangle().width, m->viewRectangle().height};
    return {widthOf(*d), heightOf(*d)};
}

// "0,3" gives 0 and 3. Pieces that do not start with a number are skipped, so "1,,x,2" gives 1 and
// 2, and an empty text gives an empty list.
std::vector<int> directionList(const std::string& text) {
    std::vector<int> out;
    size_t start = 0;
    while (start <= text.size()) {
        size_t comma = text.find(',', start);
        std::string piece = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        char* end = nullptr;
        long n = std::strtol(piece.c_str(), &end, 10);
        if (end != piece.c_str()) out.push_back(int(n));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return out;
}

} // namespace

// The container is held weakly, so the caller must keep it alive for as long as tips should show.
void ShowTipManager::setup(std::shared_ptr<rt::DisplayObjectContainer> container) {
    container_ = container;
}

void ShowTipManager::addTip(const std::shared_ptr<ITipedDisplay>& target) {
    if (!target) return;
    rt::DisplayObject* display = target->asDisplayObject();
    if (!display) return;
    ITipedDisplay* key = target.get();
    // Unregister first, without hiding: a visible tip takes up the new data below.
    targets_.erase(key);
    auto reg = std::make_unique<Registration>();
    reg->target = display->sharedSelf();
    // The listeners sit on the target itself, so they capture it weakly: a strong reference would
    // keep it alive through its own listeners. The raw key may be used only after the expired()
    // check.
    std::weak_ptr<rt::DisplayObject> weak = display->sharedSelf();
    reg->listeners += display->addEventListener(rt::MouseEvent::ROLL_OVER, [this, key, weak](rt::Event&) {
        if (weak.expired()) return;
        // The data is read at roll-over, so a change made after registration counts.
        if (!emptyTipData(key->tipData())) showTip(key);
    });
    reg->listeners += display->addEventListener(rt::MouseEvent::ROLL_OUT, [this, key, weak](rt::Event&) {
        if (weak.expired()) return;
        if (ComponentSetting::debugPathLayout && TEST_CMD_SWITCH_HIDE) return;
        hideTip(key);
    });
    targets_[key] = std::move(reg);
    if (currentTarget() == key) showTip(key);
}

void ShowTipManager::removeTip(ITipedDisplay* target) {
    if (!target) return;
    // Out of the table first: hiding may run listeners that register again.
    auto it = targets_.find(target);
    std::unique_ptr<Registration> reg;
    if (it != targets_.end()) {
        reg = std::move(it->second);
        targets_.erase(it);
    }
    // Only the current target's tip is hidden; removing another target leaves the visible tip
    // alone.
    if (currentTarget() == target) hideTip(target);
}

// The cache owns the tip; the caller gets a plain pointer, or null if the style has not been
// created.
rt::DisplayObject* ShowTipManager::cachedTip(const std::string& style) const {
    auto it = cache_.find(style);
    return it == cache_.end() ? nullptr : it->second.get();
}

// Targets with the same style share one tip, created on first use. An error from the factory
// passes through to the caller with the cache unchanged, so a later call tries again.
rt::DisplayObject* ShowTipManager::tipFor(ITipedDisplay& target) {
    const std::string style = target.tipStyle();
    if (style.empty()) return nullptr;
    if (auto* tip = cachedTip(style)) return tip;
    rt::Value made = instance::ComponentFactory::Instance().creat(style);
    auto display = made.as<rt::DisplayObject>();
    if (!display) return nullptr;
    cache_[style] = display;
    return display.get();
}

void ShowTipManager::showTip(ITipedDisplay* target) {
    if (!target || emptyTipData(target->tipData())) return;
    auto container = container_.lock();
    if (!container) return;
    rt::DisplayObject* tip = nullptr;
    try {
        // Done before the current state is touched, so a tip that cannot be created leaves the tip
        // on show as it is.
        tip = tipFor(*target);
    } catch (const rt::Error&) {
        // Its class is not loaded yet: ask for the tip modules; the next entry shows it.
        startLoader();
        return;
    }
    if (!tip) return;
    // Fills and places the tip before it joins the container below.
    showNormalTip(*target);
    if (auto* transformable = dynamic_cast<ITransformableTipedDisplay*>(target))
        if (auto* t = dynamic_cast<ITransformableTip*>(tip)) {
            t->setTipWidth(transformable->tipWidth());
            t->setTipHeight(transformable->tipHeight());
        }
    container->addChild(tip->sharedSelf());
}

void ShowTipManager::showNormalTip(ITipedDisplay& target) {
    // current_ is a plain pointer and may be used only while currentHolder_ is alive. The style is
    // copied because a target that is gone cannot be asked for it.
    current_ = &target;
    currentHolder_ = target.asDisplayObject() ? target.asDisplayObject()->sharedSelf() : nullptr;
    currentStyle_ = target.tipStyle();
    rt::DisplayObject* tip = tipFor(target);
    if (!tip) return;
    auto* asTip = dynamic_cast<ITip*>(tip);
    if (auto* transformable = dynamic_cast<ITransformableTipedDisplay*>(&target))
        if (auto* t = dynamic_cast<ITransformableTip*>(tip)) {
            t->setTipWidth(transformable->tipWidth());
            t->setTipHeight(transformable->tipHeight());
        }
    tip->setVisible(true);
    // A tip class without the ITip interface gets its data as a property by name.
    if (asTip)
        asTip->setTipData(target.tipData());
    else
        tip->set("tipData", target.tipData());
    // Measured only now, because the tip size and the data set above can change it.
    const double w = widthOf(*tip), h = heightOf(*tip);
    auto container = container_.lock();
    if (target.isFollowMouse()) {
        currentTip_ = tip;
        followPointer();
        return;
    }
    rt::DisplayObject* display = target.asDisplayObject();
    // The start point goes through stage coordinates into those of the container, where the tip
    // will live.
    rt::PointF global = display->localToGlobal(rt::PointF(target.startPoint()));
    rt::PointF origin = container ? container->globalToLocal(global) : global;
    double x, y;
    // The centre is worked out on the stage, then the container's own stage position is
    // subtracted. A tip of 900 x 40 on a 1000 x 600 stage gets 50, 280.
    if (w > CENTRE_WIDTH) {
        rt::PointF at = container ? container->localToGlobal({0, 0}) : rt::PointF();
        x = (toplevel::StageReferance::stageWidth() - w) / 2 - at.x;
        y = (toplevel::StageReferance::stageHeight() - h) / 2 - at.y;
    } else {
        DirectionPos choice = chooseDirection(*tip, target, origin);
        if (asTip) asTip->setDirection(choice.direction);
        rt::Point pos = getTipPosByDirction(*tip, target, choice.direction);
        // BLOCKED is a marker, not a distance; added as a shift it would throw the tip far off the
        // stage. A blocked axis therefore stays unshifted.
        x = origin.x + pos.x + (choice.offsetX < DirectionPos::BLOCKED ? choice.offsetX : 0);
        y = origin.y + pos.y + (choice.offsetY < DirectionPos::BLOCKED ? choice.offsetY : 0);
    }
    tip->setX(roundHalfUp(x));
    tip->setY(roundHalfUp(y));
}

// The result is relative to the target's own origin. For a 100 x 30 target, a 120 x 40 tip and a
// vertical gap of 4, the side above gives -10, -44. An unknown direction gives 0, 0.
rt::Point ShowTipManager::getTipPosByDirction(const rt::DisplayObject& tip, ITipedDisplay& target, int direction) {
    const rt::Point size = targetSize(target);
    const double W = size.x, H = size.y, w = widthOf(tip), h = heightOf(tip);
    const double gh = target.tipGapH(), gv = target.tipGapV();
    switch (direction) {
    case Directions::DIRECTION_T: return {(W - w) / 2, -h - gv};
    case Directions::DIRECTION_L: return {-w - gh, (H - h) / 2};
    case Directions::DIRECTION_R: return {W + gh, (H - h) / 2};
    case Directions::DIRECTION_B: return {(W - w) / 2, H + gv};
    case Directions::DIRECTION_TL: return {-w - gh, -h - gv};
    case Directions::DIRECTION_TR: return {W + gh, -h - gv};
    case Directions::DIRECTION_BL: return {-w - gh, H + gv};
    case Directions::DIRECTION_BR: return {W + gh, H + gv};
    default: return {};
    }
}

// Returns the first listed direction that needs no shift, otherwise the one with the smallest
// total shift. An empty list gives the default, above the target without a shift.
DirectionPos ShowTipManager::chooseDirection(const rt::DisplayObject& tip, ITipedDisplay& target, rt::Point origin) {
    const double SW = toplevel::StageReferance::stageWidth(), SH = toplevel::StageReferance::stageHeight();
    const double w = widthOf(tip), h = heightOf(tip);
    const int B = DirectionPos::BLOCKED;
    std::optional<DirectionPos> best;
    long bestCost = 0;
    for (int d : directionList(target.tipDirctions())) {
        rt::Point pos = getTipPosByDirction(tip, target, d);
        const double left = origin.x + pos.x, top = origin.y + pos.y, right = left + w, bottom = top + h;
        DirectionPos c{d, 0, 0};
        // The left edge is tested first, so a tip that overhangs both sides is moved to start at
        // 0. A tip from 940 to 1060 on a stage 1000 wide gets -60.
        auto horizontalShift = [&] { return left < 0 ? int(-left) : right > SW ? int(SW - right) : 0; };
        auto verticalShift = [&] { return top < 0 ? int(-top) : bottom > SH ? int(SH - bottom) : 0; };
        switch (d) {
        // A side may slide along the target's edge but not towards it, since that would cover the
        // target. Without room on its own side it is blocked.
        case Directions::DIRECTION_T:
            c.offsetY = top < 0 ? B : 0;
            c.offsetX = horizontalShift();
            break;
        case Directions::DIRECTION_B:
            c.offsetY = bottom > SH ? B : 0;
            c.offsetX = horizontalShift();
            break;
        case Directions::DIRECTION_L:
            c.offsetX = left < 0 ? B : 0;
            c.offsetY = verticalShift();
            break;
        case Directions::DIRECTION_R:
            c.offsetX = right > SW ? B : 0;
            c.offsetY = verticalShift();
            break;
        default: {
            // A corner fits whole or is blocked on both axes; it is not shifted.
            bool inside = left >= 0 && top >= 0 && right <= SW && bottom <= SH;
            c.offsetX = c.offsetY = inside ? 0 : B;
        }
        }
        if (c.offsetX == 0 && c.offsetY == 0) return c;
        // Two blocked axes cost 2147483646, which still fits a 32 bit long.
        long cost = std::labs(long(c.offsetX)) + std::labs(long(c.offsetY));
        // The strict comparison lets the earlier direction win a tie, so "7,5" with both corners
        // blocked gives 7.
        if (!best || cost < bestCost) {
            best = c;
            bestCost = cost;
        }
    }
    return best.value_or(DirectionPos{});
}

void ShowTipManager::followPointer() {
    rt::DisplayObject* tip = currentTip_;
    if (!tip || !currentTarget()) return;
    rt::Stage* stage = toplevel::StageReferance::stage();
    if (!stage) return;
    auto place = [this] {
        // Holding the target here keeps current_ valid until the tip is placed. If the target is
        // gone, the tip stays where it is.
        auto held = currentHolder_.lock();
        if (!currentTip_ || !held) return;
        rt::Stage* s = toplevel::StageReferance::stage();
        if (!s) return;
        const double SW = toplevel::StageReferance::stageWidth(), SH = toplevel::StageReferance::stageHeight();
        rt::PointF p = s->pointer();
        double x = p.x + current_->tipGapH(), y = p.y + current_->tipGapV();
        const double w = widthOf(*currentTip_), h = heightOf(*currentTip_);
        // With the pointer at 900, a gap of 6 and a width of 120 the tip would end at 1026, so on
        // a stage 1000 wide it moves back to 880.
        if (x + w > SW) x = SW - w;
        if (y + h > SH) y = SH - h;
        currentTip_->setX(x);
        currentTip_->setY(y);
    };
    // One listener is enough while it is active, because it reads the current target and tip on
    // each move.
    if (!follow_.active())
        follow_ = stage->addEventListener(rt::MouseEvent::MOUSE_MOVE, [place](rt::Event&) { place(); });
    // Places the tip at once instead of waiting for the first move.
    place();
}

void ShowTipManager::stopFollowing() {
    follow_.remove();
}

void ShowTipManager::hideTip(ITipedDisplay* target) {
    if (!target) return;
    hideStyle(target->tipStyle());
}

// Works by style alone, so it needs no living target. The tip leaves its parent but stays in the
// cache for the next showing.
void ShowTipManager::hideStyle(const std::string& style) {
    if (container_.expired()) return;
    rt::DisplayObject* tip = cachedTip(style);
    if (!tip) return;
    stopFollowing();
    tip->setVisible(false);
    if (tip->parent()) tip->parent()->removeChild(tip->sharedSelf());
    current_ = nullptr;
    currentHolder_.reset();
    currentStyle_.clear();
    currentTip_ = nullptr;
}

void ShowTipManager::removeCurrentTip() {
    // A target that is gone can no longer say its style: the one it was shown with serves.
    if (auto* target = currentTarget()) hideTip(target);
    else if (!currentStyle_.empty()) hideStyle(currentStyle_);
}

// Takes each cached tip off its parent and, unlike hideStyle, does not need the container to be
// alive.
void ShowTipManager::removeAllTip() {
    for (auto& [style, tip] : cache_)
        if (tip->parent()) tip->parent()->removeChild(tip);
    stopFollowing();
    current_ = nullptr;
    currentHolder_.reset();
    currentStyle_.clear();
    currentTip_ = nullptr;
}

void ShowTipManager::startLoader() {
    if (loaderStarted_) return;
    // Set before the call, so a request made while the loader function runs does not start it
    // again.
    loaderStarted_ = true;
    if (loadTipModules_) loadTipModules_();
}

// The pointer listener goes first, as it holds a plain pointer to this manager. The static switch
// would outlive the object, so it is reset for the next one.
ShowTipManager::~ShowTipManager() {
    stopFollowing();
    targets_.clear();
    cache_.clear();
    container_.reset();
    current_ = nullptr;
    currentHolder_.reset();
    currentStyle_.clear();
    currentTip_ = nullptr;
    loaderStarted_ = false;
    loadTipModules_ = nullptr;
    TEST_CMD_SWITCH_HIDE = false;
}

} // namespace ui

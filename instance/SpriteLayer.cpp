/*
 * Holds the children of one layer and keeps up to two background rectangles beneath those that
 * asked for them. addTolayer records the request, watches the child and places it; childLeft
 * undoes this when the child leaves the stage, and both end in arrange, which positions the
 * rectangles afresh. The keep-centred flags belong to LayerManager, so centring and leaving both
 * call on its instance. The UI variant passes its children on to four ordinary layers.
 */
#include "instance/SpriteLayer.h"

#include "instance/LayerManager.h"
#include "runtime/display/input_events.h"
#include "runtime/display/stage.h"
#include "toplevel/StageReferance.h"
#include "utils/ObjectUtils.h"

#include <algorithm>

namespace instance {

SpriteLayer::SpriteLayer() {
    // The layer itself takes no pointer input; its children do.
    setMouseEnabled(false);
}

SpriteLayer::~SpriteLayer() = default;

void SpriteLayer::place(const rt::DisplayObjectPtr& child, int) {
    addChild(child);
}

void SpriteLayer::addTolayer(const rt::DisplayObjectPtr& child, int background, int subContainer) {
    if (!child) return;
    auto drop = [&](std::vector<std::weak_ptr<rt::DisplayObject>>& list) {
        // A child that asks again moves to the back of the list, the newest place and the one its
        // background follows.
        std::erase_if(list, [&](const auto& w) { return w.lock() == child || w.expired(); });
    };
    if (background == BLCAK_BLOCKGOUND) {
        drop(blackList_);
        blackList_.push_back(child);
    } else if (background == ALPHA_BLOCKGOUND) {
        drop(catchList_);
        catchList_.push_back(child);
    }
    rt::DisplayObject* raw = child.get();
    // A child still watched from an earlier add keeps its listeners; a second set would handle
    // each event twice.
    if (!watched_.count(raw)) {
        Watch w;
        w.leave = child->addEventListener(rt::Event::REMOVED_FROM_STAGE, [this, raw](rt::Event& e) {
            if (e.target() == raw) childLeft(raw);
        });
        if (autoClickTotop_)
            w.press = child->addEventListener(rt::MouseEvent::MOUSE_DOWN, [this, raw](rt::Event&) {
                // Adding a child that is already here lifts it to the top. The parent test keeps
                // one that has moved elsewhere from being pulled back.
                if (raw->parent() == this) addChild(raw->sharedSelf());
            });
        watched_[raw] = std::move(w);
    }
    place(child, subContainer);
    // One resize listener serves the whole layer, made at the first add that finds a stage.
    if (!resize_ && toplevel::StageReferance::stage()) {
        resize_ = toplevel::StageReferance::stage()->addEventListener(rt::Event::RESIZE,
                                                                      [this](rt::Event&) { centreKeptChildren(); });
    }
    arrange();
}

void SpriteLayer::childLeft(rt::DisplayObject* child) {
    auto it = watched_.find(child);
    if (it != watched_.end()) {
        it->second.leave.remove();
        it->second.press.remove();
        watched_.erase(it);
    }
    auto drop = [&](std::vector<std::weak_ptr<rt::DisplayObject>>& list) {
        std::erase_if(list, [&](const auto& w) { return w.expired() || w.lock().get() == child; });
    };
    drop(blackList_);
    drop(catchList_);
    LayerManager::Instance().forgetSetting(child);
    // With the child out of both lists, each background moves under the next newest child or goes
    // away.
    arrange();
}

std::shared_ptr<rt::Sprite> SpriteLayer::makeBackground(bool black) {
    auto rect = std::make_shared<rt::Sprite>();
    rt::Stage* onStage = toplevel::StageReferance::stage();
    const double w = onStage ? onStage->stageWidth() : 1000, h = onStage ? onStage->stageHeight() : 600;
    rect->graphics().beginFill(0x000000, black ? BLACK_ALPHA : CATCH_ALPHA);
    // A stage of 1000 by 600 gives a rectangle of 3000 by 1600, reaching 1000 past the left and
    // right edges and 500 past the top and bottom.
    rect->graphics().drawRect(-1000, -500, w + 2000, h + 1000);
    rect->graphics().endFill();
    // A press on a background gives the focus to the newest child that asked for it; only
    // the black one keeps the press from going further.
    rect->addEventListener(rt::MouseEvent::MOUSE_DOWN, [this, black](rt::Event& e) {
        // Stopped before the list is read, so the press ends here even when no child can take the
        // focus.
        if (black) e.stopImmediatePropagation();
        auto& list = black ? blackList_ : catchList_;
        if (list.empty()) return;
        auto last = std::dynamic_pointer_cast<rt::InteractiveObject>(list.back().lock());
        if (rt::Stage* s = toplevel::StageReferance::stage(); last && s) s->setFocus(last);
    });
    if (!black)
        rect->addEventListener(rt::MouseEvent::MOUSE_UP, [this](rt::Event&) {
            if (catchList_.empty()) return;
            if (auto last = catchList_.back().lock()) last->setFilters({});
        });
    return rect;
}

void SpriteLayer::arrangeOne(std::shared_ptr<rt::Sprite>& rect, std::vector<std::weak_ptr<rt::DisplayObject>>& list,
                             bool black) {
    std::erase_if(list, [](const auto& w) { return w.expired(); });
    rt::DisplayObjectPtr last = list.empty() ? nullptr : list.back().lock();
    // An empty list releases the rectangle. If the newest child is not directly in this layer, the
    // rectangle is only left unplaced and can be used again.
    if (!last || last->parent() != this) {
        if (list.empty()) rect.reset();
        return;
    }
    if (!rect) rect = makeBackground(black);
    // Taking the child's own index pushes the child up by one: a child at 3 moves to 4, with the
    // rectangle at 3.
    addChildAt(rect, getChildIndex(last));
}

void SpriteLayer::arrange() {
    // Both come off first, so the rectangles' old places do not affect the indexes read
    // afterwards.
    if (black_ && black_->parent()) removeChild(black_);
    if (catcher_ && catcher_->parent()) removeChild(catcher_);
    arrangeOne(black_, blackList_, true);
    arrangeOne(catcher_, catchList_, false);
}

void SpriteLayer::centreKeptChildren() {
    const double W = toplevel::StageReferance::stageWidth(), H = toplevel::StageReferance::stageHeight();
    // Works on a copy, so the loop holds even if moving a child changes the list. Backgrounds have
    // no keep-centred entry and are skipped.
    for (const auto& child : std::vector<rt::DisplayObjectPtr>(children())) {
        if (!LayerManager::Instance().keepsCentred(child.get())) continue;
        child->set("x", (W - utils::ObjectUtils::getObjectWidth(*child)) / 2);
        child->set("y", (H - utils::ObjectUtils::getObjectHeight(*child)) / 2);
    }
}

UISpriteLayer::UISpriteLayer() {
    // Each container is a full layer with its own lists and resize listener, so kept children are
    // centred there and not by this parent.
    down_ = std::make_shared<SpriteLayer>();
    right_ = std::make_shared<SpriteLayer>();
    up_ = std::make_shared<SpriteLayer>();
    left_ = std::make_shared<SpriteLayer>();
    for (auto& c : {down_, right_, up_, left_})
        addChild(c);
}

std::shared_ptr<SpriteLayer> UISpriteLayer::getContainerByType(int type) const {
    switch (type) {
    case UP_CONTAINER: return up_;
    case RIGHT_CONTAINER: return right_;
    case DOWN_CONTAINER: return down_;
    case LEFT_CONTAINER: return left_;
    default: return nullptr;
    }
}

void UISpriteLayer::addTolayer(const rt::DisplayObjectPtr& child, int background, int subContainer) {
    // A number that names no container adds nothing.
    if (auto sub = getContainerByType(subContainer)) sub->addTolayer(child, background, 0);
}

VORNA_DEFINE_CLASS(SpriteLayer, "com.brelwick.instance.SpriteLayer") {}

VORNA_DEFINE_CLASS(UISpriteLayer, "com.brelwick.instance.UISpriteLayer") {}

} // namespace instance

/*
 * Gives controls a change cycle, whole-number positions, tip properties and an orderly end. A
 * setter that sees a new value records a key through onPropertiesChanged; outside a beginChanges
 * and commitChanges bracket this draws at once, inside one the draw waits for the last commit. A
 * draw runs init the first time, then the update and child hooks, then sends the keys as an event
 * and empties them. Once dispose has set isDie_, changes are neither recorded nor drawn.
 */
#include "ui/core/Component.h"

#include "events/ComponentEvent.h"
#include "runtime/display/geom_values.h"
#include "ui/ComponentFactory.h"
#include "ui/tip/ShowTipManager.h"
#include "utils/DisplayUtils.h"
#include "utils/ObjectUtils.h"

#include <algorithm>
#include <cmath>

namespace ui {

namespace {
// Nearest whole number, halves upward: 10.5 gives 11, -10.5 gives -10.
double roundHalfUp(double v) {
    return std::floor(v + 0.5);
}
} // namespace

Component::Component() = default;
Component::~Component() = default;

// Brackets nest: after two beginChanges the first commit brings the count from 2 to 1 and draws
// nothing, the second reaches 0 and draws. One commit too many gives -1, which invalidate sets
// back to 0.
void Component::commitChanges() {
    --changeCount_;
    invalidate();
}

bool Component::changed(const std::string& key) const {
    return std::find(changedKeys_.begin(), changedKeys_.end(), key) != changedKeys_.end();
}

void Component::onPropertiesChanged(const std::string& key) {
    if (isDie_) return;
    if (!key.empty()) {
        // A key already in the batch asks for no further draw. This also lets an update hook set a
        // property whose key is being applied without starting the cycle again.
        if (changed(key)) return;
        changedKeys_.push_back(key);
    }
    invalidate();
}

void Component::invalidate() {
    if (changeCount_ < 0) changeCount_ = 0;
    if (changeCount_ == 0 && !isDie_) draw();
}

// Called directly, this draws even while a bracket is open.
void Component::draw() {
    if (isDie_) return;
    if (!initialised_) {
        // Set before init runs, so that a property changed inside init, which draws again, does
        // not enter init a second time.
        initialised_ = true;
        init();
    }
    onProppertiesUpdate();
    addChildren();
    addTopChildren();
    // The keys stay recorded while listeners run: a change one of them makes draws again
    // with every key of this batch, and only then is the set emptied.
    dispatchEvent(std::make_shared<events::ComponentEvent>(events::ComponentEvent::PROPERTIES_CHANGED, changedKeys_));
    changedKeys_.clear();
}

// Overrides need to call this, or changes to the tip properties never reach the tip manager.
// Passing the control on requires that it already has a shared owner.
void Component::onProppertiesUpdate() {
    if (changed(P_tipDirction) || changed(P_tipGap) || changed(P_tipStyle) || changed(P_tipData))
        ShowTipManager::Instance().addTip(self<Component>());
}

void Component::keepOnTop(const rt::DisplayObjectPtr& child) {
    if (child) addChild(child);
}

void Component::setWidth(double w) {
    // An equal value records nothing, so repeating a size costs no draw.
    if (w == width_) return;
    width_ = w;
    onPropertiesChanged(P_width);
}

void Component::setHeight(double h) {
    if (h == height_) return;
    height_ = h;
    onPropertiesChanged(P_height);
}

// The first rounded value is kept for good: setX(10.4) and then setX(20) leaves 10 as the initial
// x. onPosChanged runs even if the position stays the same.
void Component::setX(double v) {
    v = roundHalfUp(v);
    if (!initialX_) initialX_ = v;
    rt::Sprite::setX(v);
    onPosChanged();
}

void Component::setY(double v) {
    v = roundHalfUp(v);
    if (!initialY_) initialY_ = v;
    rt::Sprite::setY(v);
    onPosChanged();
}

// onPosChanged runs twice, the first time with the new x and still the old y.
void Component::move(double x, double y) {
    setX(x);
    setY(y);
}

std::optional<rt::Point> Component::initialPosition() const {
    // Both axes must have been set once; until then there is no initial position.
    if (!initialX_ || !initialY_) return std::nullopt;
    return rt::Point(*initialX_, *initialY_);
}

// Replaces the whole filter list in both directions: enabling leaves it empty and does not bring
// back filters set earlier. It acts at once, outside the change cycle.
void Component::setDisabled(bool on) {
    disabled_ = on;
    if (on) {
        setFilters({utils::DisplayUtils::grayFilter()});
        setUseHandCursor(false);
        setMouseEnabled(false);
    } else {
        setFilters({});
        setUseHandCursor(true);
        setMouseEnabled(true);
    }
}

void Component::setTipData(rt::Value v) {
    if (v == tipData_) return;
    tipData_ = std::move(v);
    onPropertiesChanged(P_tipData);
}

void Component::setTipStyle(std::string s) {
    if (s == tipStyle_) return;
    tipStyle_ = std::move(s);
    onPropertiesChanged(P_tipStyle);
}

void Component::setTipDirctions(std::string s) {
    if (s == tipDirctions_) return;
    tipDirctions_ = std::move(s);
    onPropertiesChanged(P_tipDirction);
}

void Component::setTipGapV(int v) {
    if (v == tipGapV_) return;
    tipGapV_ = v;
    onPropertiesChanged(P_tipGap);
}

void Component::setTipGapH(int v) {
    if (v == tipGapH_) return;
    tipGapH_ = v;
    // Both gaps share one key, so changing the two inside a bracket records it once.
    onPropertiesChanged(P_tipGap);
}

// The kept picture does not follow later changes until a refresh is asked for. A refresh disposes
// the old data, so a caller still holding it must fetch the new one.
std::shared_ptr<rt::BitmapData> Component::getBitmapdata(bool refresh) {
    if (snapshot_ && !refresh) return snapshot_;
    if (snapshot_) snapshot_->dispose();
    // Sizes are rounded up and are at least 1: a control of 10.2 by 0 gives 11 by 1.
    const int w = std::max(1, int(std::ceil(width_))), h = std::max(1, int(std::ceil(height_)));
    snapshot_ = std::make_shared<rt::BitmapData>(w, h, true, 0);
    snapshot_->draw(*this);
    return snapshot_;
}

void Component::removeFromParent(bool disposeToo) {
    utils::ObjectUtils::removeFromParent(this);
    if (disposeToo) dispose();
}

// The control must be held by a shared pointer, or shared_from_this throws. isDie_ is set before
// the children go, so changes they cause draw nothing. DISPOSE is sent last, when the control has
// already left its parent, the tip manager and the factory.
void Component::dispose() {
    // Keeps this object alive to the end even if leaving the parent drops the last owner.
    auto keep = shared_from_this();
    changedKeys_.clear();
    isDie_ = true;
    utils::ObjectUtils::disposeAllChildren(this);
    if (snapshot_) {
        snapshot_->dispose();
        snapshot_.reset();
    }
    utils::ObjectUtils::removeFromParent(this);
    ShowTipManager::Instance().removeTip(this);
    instance::ComponentFactory::Instance().removeComponent(id);
    dispatchEvent(std::make_shared<rt::Event>(events::ComponentEvent::DISPOSE));
}

rt::Value Component::startPointValue() const {
    return rt::pointToValue(rt::PointF(startPoint_));
}

void Component::setStartPointValue(rt::Value v) {
    rt::PointF p = rt::pointFromValue(v);
    startPoint_ = {p.x, p.y};
}

// By name, width and height mean the logical size; the drawn size is available separately, for
// reading only.
VORNA_DEFINE_CLASS(Component, "com.brelwick.ui.core.Component") {
    cls.implements(Disposeable::NAME)
        .implements(ITipedDisplay::NAME)
        .constructor<>()
        .variable("id", &Component::id)
        .variable("stylename", &Component::stylename)
        .variable("isAddToPool", &Component::isAddToPool)
        .accessor("width", &Component::width, &Component::setWidth)
        .accessor("height", &Component::height, &Component::setHeight)
        .accessor("x", &Component::xValue, &Component::setX)
        .accessor("y", &Component::yValue, &Component::setY)
        .accessor("displayWidth", &Component::displayWidth)
        .accessor("displayHeight", &Component::displayHeight)
        .accessor("tipData", &Component::tipData, &Component::setTipData)
        .accessor("tipStyle", &Component::tipStyle, &Component::setTipStyle)
        .accessor("tipDirctions", &Component::tipDirctions, &Component::setTipDirctions)
        .accessor("tipGapV", &Component::tipGapV, &Component::setTipGapV)
        .accessor("tipGapH", &Component::tipGapH, &Component::setTipGapH)
        .accessor("isFollowMouse", &Component::isFollowMouse, &Component::setIsFollowMouse)
        .accessor("startPoint", &Component::startPointValue, &Component::setStartPointValue)
        .accessor("disabled", &Component::disabled, &Component::setDisabled)
        .accessor("isDie", &Component::isDie)
        .method("beginChanges", &Component::beginChanges)
        .method("commitChanges", &Component::commitChanges)
        .method("draw", &Component::draw)
        .method("move", &Component::move)
        .method("getBitmapdata", &Component::snapshotValue)
        .method("removeFromParent", &Component::removeFromParent)
        .method("dispose", &Component::dispose)
        .staticMember("P_width", P_width)
        .staticMember("P_height", P_height)
        .staticMember("P_tipData", P_tipData)
        .staticMember("P_tipDirction", P_tipDirction)
        .staticMember("P_tipGap", P_tipGap)
        .staticMember("P_tipStyle", P_tipStyle);
}

} // namespace ui

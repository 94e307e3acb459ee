/*
 * Builds a fixed stack of layers under the layout root, or the stage if there is none, and puts
 * display objects into them by type number. setup must run first: until then the layer table is
 * empty and adding an object raises an error. addToLayer and addToSpecial fetch the layer, record
 * the keep-centred flag in settingMap_, set a position and hand the object to the layer, which
 * looks after backgrounds and asks for that flag when it centres on resize. Stage listeners close
 * pop-up menus and centre objects that were attached before the stage had a size.
 */
#include "instance/LayerManager.h"

#include "runtime/core/error.h"
#include "runtime/display/geom_values.h"
#include "runtime/display/input_events.h"
#include "runtime/display/tween.h"
#include "toplevel/StageReferance.h"
#include "ui/core/Component.h"
#include "ui/tip/ShowTipManager.h"
#include "utils/DisplayUtils.h"
#include "utils/Disposeable.h"
#include "utils/IManualSize.h"
#include "utils/ObjectUtils.h"

#include <cmath>
#include <vector>

namespace instance {

using toplevel::StageReferance;

void LayerManager::setup(rt::Stage& stage) {
    if (isSetUp()) return;
    auto root = StageReferance::layoutRootPtr();
    rt::DisplayObjectContainer& into = root ? *root : static_cast<rt::DisplayObjectContainer&>(stage);
    // Filling slot 0 makes isSetUp true, so a second setup returns at once instead of stacking
    // another set of layers.
    for (int type = 0; type < 10; ++type)
        layers_[type] = type == GAME_UI_LAYER ? std::make_shared<UISpriteLayer>() : std::make_shared<SpriteLayer>();
    layers_[GAME_DYNAMIC_LAYER]->setAutoClickTotop(true);
    into.addChild(layers_[STAGE_BOTTOM_LAYER]);
    // Later children draw above earlier ones, so this list runs from bottom to top; the type
    // numbers themselves say nothing about depth.
    for (int type : {GAME_BOTTOM_LAYER, GAME_BASE_LAYER, GAME_UI_LAYER, GAME_DYNAMIC_LAYER, GAME_DYNAMIC_LAYER2,
                     GAME_MENU_LAYER, GAME_TOP_LAYER})
        layers_[STAGE_BOTTOM_LAYER]->addChild(layers_[type]);
    into.addChild(layers_[STAGE_DYANMIC_LAYER]);
    into.addChild(layers_[STAGE_TOP_LAYER]);
    for (auto& layer : layers_)
        layer->centreKeptChildren();
    // Every press anywhere closes the pop-up menus it is not on: seen in the capture phase
    // on its way to a target, or at the stage itself when nothing else is under the pointer.
    rt::Stage* s = &stage;
    menuPress_ = stage.addEventListener(
        rt::MouseEvent::MOUSE_DOWN, [this, s](rt::Event&) { closeMenusOutside(s->pointer()); }, true);
    menuPressOnStage_ = stage.addEventListener(rt::MouseEvent::MOUSE_DOWN, [this, s](rt::Event& e) {
        // A press on anything below the stage has already met the capture listener; without this
        // test it would be handled again when it bubbles up here.
        if (e.target() == s) closeMenusOutside(s->pointer());
    });
    // After the stage reference (which measures at a higher priority) has its new size.
    sizeWatch_ = stage.addEventListener(rt::Event::RESIZE, [this](rt::Event&) { centreWaiting(); });
    ui::ShowTipManager::Instance().setup(layers_[STAGE_TOP_LAYER]);
    mutiContainer = std::make_shared<ui::Component>();
    clickPos = rt::pointToValue({0, 0});
}

rt::Value LayerManager::settingMapValue() const {
    auto records = std::make_shared<rt::ValueArray>();
    for (const auto& [key, entry] : settingMap_) {
        auto object = entry.first.lock();
        // The key is a bare address, so the weak reference beside it tells whether the object
        // still exists.
        if (!object) continue;
        auto record = std::make_shared<rt::ValueMap>();
        record->set("target", rt::Value(rt::ObjectPtr(object)));
        record->set("keepCentred", rt::Value(entry.second));
        records->push_back(rt::Value(record));
    }
    return rt::Value(records);
}

std::shared_ptr<SpriteLayer> LayerManager::getLayerByType(int type) {
    if (type < 0 || type > 9) return nullptr;
    // Fetching the menu layer empties it, so a new pop-up replaces the old one. Code here that
    // must not trigger this reads layers_ directly.
    if (type == GAME_MENU_LAYER && layers_[type]) utils::ObjectUtils::disposeAllChildren(layers_[type].get());
    return layers_[type];
}

bool LayerManager::keepsCentred(const rt::DisplayObject* object) const {
    auto it = settingMap_.find(object);
    // An expired entry counts as no entry, since a new object may have been given the dead one's
    // address.
    return it != settingMap_.end() && !it->second.first.expired() && it->second.second;
}

rt::Point LayerManager::centringSize(rt::DisplayObject& object, bool visibleSize) {
    // An object that reports its own view size wins even when visibleSize is set. Plain bounds,
    // taken in the layout root's coordinates, are the last choice.
    if (auto* manual = dynamic_cast<ui::IManualSize*>(&object)) {
        rt::Rectangle r = manual->viewRectangle();
        return {r.width, r.height};
    }
    if (visibleSize) {
        rt::Rectangle r = utils::DisplayUtils::getVisibleSize(object);
        return {r.width, r.height};
    }
    rt::RectF b = object.getBounds(StageReferance::layoutRoot());
    return {b.width, b.height};
}

void LayerManager::centreOnGameStage(rt::DisplayObject& object, bool visibleSize) {
    // On a 1000 by 600 game stage an object of 300 by 200 goes to 350, 200. One that is 1200 wide
    // gets x -100 and overhangs both sides equally.
    rt::Point size = centringSize(object, visibleSize);
    object.set("x", (StageReferance::gameStageWidth() - size.x) / 2);
    object.set("y", (StageReferance::gameStageHeight() - size.y) / 2);
}

bool LayerManager::stageHasNoSize() {
    // Either the window has not been laid out, or the stage reference has not measured it yet.
    rt::Stage* stage = StageReferance::stage();
    if (stage && stage->stageWidth() <= 0 && stage->stageHeight() <= 0) return true;
    // Either measurement lacking both dimensions is enough. A stage of 800 by 0 still counts as
    // having a size.
    return StageReferance::stageWidth() <= 0 && StageReferance::stageHeight() <= 0;
}

void LayerManager::centreWhenAttached(const rt::DisplayObjectPtr& object, bool visibleSize) {
    const rt::DisplayObject* key = object.get();
    // The listener is held by the object itself, so capturing a strong pointer would let the
    // object keep itself alive.
    std::weak_ptr<rt::DisplayObject> weak = object;
    auto& slot = centreWatch_[key];
    // A repeated request replaces the earlier listener, so the latest visibleSize is the one used.
    slot.remove();
    slot = object->addEventListener(rt::Event::ADDED_TO_STAGE, [this, key, weak, visibleSize](rt::Event& e) {
        auto o = weak.lock();
        if (!o || e.target() != o.get()) return;
        auto it = centreWatch_.find(key);
        if (it != centreWatch_.end()) {
            // The handle is copied out because erasing the entry destroys the one in the map.
            // Removing the listener makes this centring happen once, at the first attachment.
            rt::ListenerHandle h = it->second;
            centreWatch_.erase(it);
            h.remove();
        }
        // Without a size the formula would give minus half the object's own, such as x -150 for a
        // width of 300, so the object waits for a resize.
        if (stageHasNoSize()) waitingForSize_.emplace_back(weak, visibleSize);
        else centreOnGameStage(*o, visibleSize);
    });
}

void LayerManager::centreWaiting() {
    // Runs at every resize, and the list stays as it is until one of them brings a size.
    if (waitingForSize_.empty() || stageHasNoSize()) return;
    // Taken out first: centring may add or attach more objects.
    auto waiting = std::exchange(waitingForSize_, {});
    for (auto& [weak, visibleSize] : waiting)
        if (auto o = weak.lock()) centreOnGameStage(*o, visibleSize);
}

void LayerManager::fadeIn(const rt::DisplayObjectPtr& object) {
    object->setAlpha(0);
    rt::Tween::to(object, FADE_SECONDS, {{"alpha", 1}});
}

void LayerManager::addToLayer(const rt::DisplayObjectPtr& object, int type, bool centre, bool keepCentred,
                              int background, int subContainer, bool visibleSize, int effect) {
    if (!object) return;
    auto layer = getLayerByType(type);
    if (!layer) throw rt::ArgumentError("no layer of type " + std::to_string(type));
    // Dead entries are swept before the new one is stored. Storing under a key already present
    // overwrites its earlier flag.
    std::erase_if(settingMap_, [](const auto& e) { return e.second.first.expired(); });
    settingMap_[object.get()] = {object, keepCentred};
    if (centre) {
        centreOnGameStage(*object, visibleSize);
        // The position set above uses the size measured before the object joins the layer; this
        // repeats the centring once it is on the stage.
        centreWhenAttached(object, visibleSize);
    }
    if (type == GAME_MENU_LAYER) {
        // Pop-up menus stay inside the game stage and take the keyboard.
        rt::RectF b = object->getBounds(StageReferance::layoutRoot());
        // Moves the object left by the overhang: a right edge of 1050 on a stage 1000 wide turns x
        // 980 into 930. Only the right and bottom edges are checked.
        if (b.right() > StageReferance::gameStageWidth())
            object->set("x", object->x() - (b.right() - StageReferance::gameStageWidth()));
        if (b.bottom() > StageReferance::gameStageHeight())
            object->set("y", object->y() - (b.bottom() - StageReferance::gameStageHeight()));
        // An object that is not interactive casts to null, and null is then what the focus is set
        // to.
        if (auto* stage = StageReferance::stage())
            stage->setFocus(std::dynamic_pointer_cast<rt::InteractiveObject>(object));
    }
    layer->addTolayer(object, background, subContainer);
    // A frame fades in whatever effect was asked for; other objects do so only for SMALL_TO_BIG.
    if (object->is(FRAME_CLASS) || effect == SMALL_TO_BIG) fadeIn(object);
}

// Always centres vertically and adds offsetY, while align decides x. With a stage 1000 wide, an
// object 300 wide and offsetX -20, align 1 gives 680 at the right edge and align 0 gives 330;
// other values leave x as the caller set it. The position is worked out once, with no second
// centring on attachment.
void LayerManager::addToSpecial(const rt::DisplayObjectPtr& object, int type, bool, bool keepCentred, int align,
                                double offsetX, double offsetY, int background, bool visibleSize) {
    if (!object) return;
    auto layer = getLayerByType(type);
    if (!layer) throw rt::ArgumentError("no layer of type " + std::to_string(type));
    std::erase_if(settingMap_, [](const auto& e) { return e.second.first.expired(); });
    settingMap_[object.get()] = {object, keepCentred};
    rt::Point size = centringSize(*object, visibleSize);
    object->set("y", (StageReferance::gameStageHeight() - size.y) / 2 + offsetY);
    if (align == 1) object->set("x", StageReferance::gameStageWidth() - size.x + offsetX);
    else if (align == 0) object->set("x", (StageReferance::gameStageWidth() - size.x) / 2 + offsetX);
    layer->addTolayer(object, background, 0);
    if (object->is(FRAME_CLASS)) fadeIn(object);
}

// Places two objects side by side. With a stage 1000 wide, widths 400 and 100 and gap 35, the
// first goes to 300 - 50 = 250 and the companion to 250 + 400 + 35 = 685. The gap is not part of
// the centring, so the pair sits half a gap to the right. The first object's y is the caller's,
// and the companion copies it.
void LayerManager::addTolayerRelated(const rt::DisplayObjectPtr& object, const rt::DisplayObjectPtr& companion,
                                     int type, bool, bool, int background, double gap) {
    if (!object || !companion) return;
    auto layer = getLayerByType(type);
    if (!layer) throw rt::ArgumentError("no layer of type " + std::to_string(type));
    const double w1 = utils::ObjectUtils::getObjectWidth(*object);
    const double w2 = utils::ObjectUtils::getObjectWidth(*companion);
    object->set("x", std::trunc((StageReferance::gameStageWidth() - w1) / 2) - w2 / 2);
    companion->set("x", object->x() + w1 + gap);
    companion->set("y", object->y());
    layer->addTolayer(object, background, 0);
    // Added second, so it lies above the first object, whose background request covers the pair.
    layer->addTolayer(companion, NONE_BLOCKGOUND, 0);
}

void LayerManager::cleanLayerByType(int type) {
    // A number outside the table, or a call before setup, does nothing here, whereas the add
    // methods raise an error.
    if (type < 0 || type > 9 || !layers_[type]) return;
    utils::ObjectUtils::disposeAllChildren(layers_[type].get());
}

void LayerManager::clearnGameDynamic() {
    // The focus is dropped before the children are disposed, wherever on the stage it was.
    if (auto* stage = StageReferance::stage()) stage->setFocus(nullptr);
    cleanLayerByType(GAME_DYNAMIC_LAYER);
}

void LayerManager::closeMenusOutside(rt::PointF p) {
    auto& menu = layers_[GAME_MENU_LAYER];
    if (!menu) return;
    // Collected first: disposing changes the child list.
    std::vector<rt::DisplayObjectPtr> doomed;
    // Children that are not Disposeable stay open wherever the press lands.
    for (const auto& child : menu->children())
        if (dynamic_cast<ui::Disposeable*>(child.get()) && !child->hitTestPoint(p.x, p.y, true))
            doomed.push_back(child);
    for (auto& child : doomed)
        utils::ObjectUtils::disposeObject(rt::Value(rt::ObjectPtr(child)));
}

// The layers leave the stage with their manager.
LayerManager::~LayerManager() {
    // These listeners captured this manager, so they must go before its members do.
    menuPress_.remove();
    menuPressOnStage_.remove();
    sizeWatch_.remove();
    waitingForSize_.clear();
    // The objects being watched can outlive the manager, and their listeners point back to it.
    for (auto& [k, h] : centreWatch_)
        h.remove();
    centreWatch_.clear();
    for (auto& layer : layers_) {
        if (layer && layer->parent()) layer->parent()->removeChild(layer);
        layer.reset();
    }
    settingMap_.clear();
}

// The host game and the city HUD look it up by this name and read `Instance` as the
// manager itself.
VORNA_DEFINE_CLASS(LayerManager, "com.brelwick.ui.LayerManager") {
    // Members are published under these exact strings, separately from the C++ names. addToLayer
    // goes through a wrapper taking all eight arguments, since a member pointer carries no default
    // values.
    cls.staticMember("STAGE_TOP_LAYER", STAGE_TOP_LAYER)
        .staticMember("STAGE_DYANMIC_LAYER", STAGE_DYANMIC_LAYER)
        .staticMember("GAME_TOP_LAYER", GAME_TOP_LAYER)
        .staticMember("GAME_DYNAMIC_LAYER", GAME_DYNAMIC_LAYER)
        .staticMember("GAME_UI_LAYER", GAME_UI_LAYER)
        .staticMember("GAME_BASE_LAYER", GAME_BASE_LAYER)
        .staticMember("GAME_BOTTOM_LAYER", GAME_BOTTOM_LAYER)
        .staticMember("GAME_MENU_LAYER", GAME_MENU_LAYER)
        .staticMember("STAGE_BOTTOM_LAYER", STAGE_BOTTOM_LAYER)
        .staticMember("GAME_DYNAMIC_LAYER2", GAME_DYNAMIC_LAYER2)
        .staticMember("NONE_BLOCKGOUND", NONE_BLOCKGOUND)
        .staticMember("BLCAK_BLOCKGOUND", BLCAK_BLOCKGOUND)
        .staticMember("ALPHA_BLOCKGOUND", ALPHA_BLOCKGOUND)
        .staticMember("SMALL_TO_BIG", SMALL_TO_BIG)
        .staticMember("EFFECT_MOVE", EFFECT_MOVE)
        .method("getLayerByType", &LayerManager::getLayerByTypeValue)
        .method("addToLayer", &LayerManager::addToLayerByName)
        .method("cleanLayerByType", &LayerManager::cleanLayerByType)
        .method("clearGameMenuLayer", &LayerManager::clearGameMenuLayer)
        .method("clearnStageDynamic", &LayerManager::clearnStageDynamic)
        .method("cleanGameTop", &LayerManager::cleanGameTop)
        .method("clearnGameDynamic", &LayerManager::clearnGameDynamic)
        .accessor("settingMap", &LayerManager::settingMapValue)
        .variable("mutiContainer", &LayerManager::mutiContainer)
        .variable("clickPos", &LayerManager::clickPos)
        .staticAccessor("Instance", [] { return rt::Value(rt::ObjectPtr(InstancePtr())); });
}

} // namespace instance

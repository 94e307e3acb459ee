// The scene fits of the stage reference: on phones, single pieces of the host game's
// interface are moved and scaled, scene by scene. Everything of the game is reached by
// qualified names, class names and style names, looked up at each use; whatever is
// missing makes a fit wait for its next tick.
#include "toplevel/SceneFits.h"

#include "toplevel/StageReferance.h"

#include "contracts/host_game.h"

#include "runtime/display/bitmap.h"
#include "runtime/display/bitmap_data.h"
#include "runtime/display/input_events.h"
#include "runtime/io/files.h"
#include "runtime/modules/code_loader.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace toplevel {

namespace host = contracts::host;

namespace {
// Null while no module has defined the class. Nothing is cached here, so a class that arrives
// later is found at the next tick.
rt::ClassInfo* definition(const char* name) {
    return rt::DefinitionSpace::shared().findClass(name);
}

rt::Value staticInstance(const char* name) {
    rt::ClassInfo* cls = definition(name);
    if (!cls || !cls->hasStatic("instance")) return {};
    return cls->getStatic("instance");
}

// Gives an empty value for owners that are neither object nor map, so lookups can be chained
// without a test between them.
rt::Value member(const rt::Value& owner, const char* name) {
    if (!owner.isObject() && !owner.isMap()) return {};
    return owner.get(name);
}

std::string styleOf(const rt::DisplayObject& o) {
    if (!o.has("stylename")) return {};
    rt::Value v = o.get("stylename");
    return v.isText() ? *v.text() : std::string();
}

bool startsWith(const std::string& s, const char* prefix) {
    return s.rfind(prefix, 0) == 0;
}

rt::RectF onStage(const rt::DisplayObject& o) {
    return o.getBounds(o.stage());
}

// Prunes entries whose object is gone, then finds the live one.
template <typename Map> auto* entryOf(Map& map, const rt::DisplayObject& o) {
    // The maps are keyed by raw address. Dropping expired entries first keeps a new object at a
    // reused address from inheriting the values of the dead one. The pointer returned leads into
    // the map.
    for (auto it = map.begin(); it != map.end();)
        it = it->second.first.expired() ? map.erase(it) : std::next(it);
    auto it = map.find(&o);
    return it == map.end() ? nullptr : &it->second.second;
}

// A stage-pixel distance in the units of an object's parent.
rt::PointF intoParent(const rt::DisplayObject& o, double dx, double dy) {
    const rt::DisplayObjectContainer* parent = o.parent();
    if (!parent) return {dx, dy};
    // Subtracting two converted points cancels the parent's own offset and leaves its scale and
    // rotation. For a parent at x 100 with scale 2, a dx of 10 gives -45 - (-50) = 5.
    const rt::PointF a = parent->globalToLocal({0, 0}), b = parent->globalToLocal({dx, dy});
    return {b.x - a.x, b.y - a.y};
}

void moveOnStage(rt::DisplayObject& o, double dx, double dy) {
    const rt::PointF d = intoParent(o, dx, dy);
    o.setX(o.x() + d.x);
    o.setY(o.y() + d.y);
}

// Creates the timer on first use, resets its count and starts it.
void schedule(std::shared_ptr<rt::Timer>& timer, double ms, int repeats, std::function<void()> tick) {
    // ms, repeats and tick matter on the first call alone; later calls restart the same timer for
    // a full new run of ticks. Each timer member therefore has to stay with one tick function.
    if (!timer) {
        timer = rt::Timer::create(ms, repeats);
        timer->addEventListener(rt::TimerEvent::TIMER, [tick = std::move(tick)](rt::Event&) { tick(); });
    }
    timer->reset();
    timer->start();
}
} // namespace

// Without a stage the resize listeners and the first right-hand run are skipped, while the
// notification listeners stay. The handles go into fitListeners_, which the destructor clears
// because the lambdas capture this.
void SceneFits::bind(rt::EventDispatcher& events) {
    auto& l = fitListeners_;
    l += events.addEventListener(
        host::notify::BATTLE_READ_GO, [this](rt::Event&) { prepareBattleViewport(); }, false, 100);
    l += events.addEventListener(
        host::notify::SWITCH_SCENE, [this](rt::Event& e) { sceneSwitched(e); }, false, 100);
    l += events.addEventListener(
        host::notify::BATTLE_CANCEL, [this](rt::Event&) { battleCancelled(); }, false, 100);
    l += events.addEventListener(host::notify::ENTER_BATTLE_SCENE, [this](rt::Event&) { scheduleBattleDock(); });
    l += events.addEventListener(host::notify::BATTLE_UI_LOADED, [this](rt::Event&) { scheduleBattleDock(); });
    if (!StageReferance::_stage) return;
    l += StageReferance::_stage->addEventListener(rt::Event::RESIZE, [this](rt::Event&) { scheduleBattleDock(); });
    l += StageReferance::_stage->addEventListener(rt::Event::RESIZE, [this](rt::Event&) { scheduleCampaignCover(); });
    l += StageReferance::_stage->addEventListener(rt::Event::RESIZE, [this](rt::Event&) { scheduleRightHud(); });
    // A host that is quick to put its first scene up announces it before this binding's
    // poll comes round; the right-hand fit waits for its pieces anyway.
    scheduleRightHud();
}

void SceneFits::preferOutskirts2D() {
    if (rt::ClassInfo* sw = definition(host::VERSION_SWITCH)) sw->setStatic("OUTCITY_3D", false);
}

// Turns the scene name into the three viewport flags and starts the fits that depend on them. The
// campaign flag is set before setBattleViewport, since that may call onResize and the flag must be
// current by then.
void SceneFits::sceneSwitched(rt::Event& e) {
    if (!e.has("data")) return;
    const rt::Value data = e.get("data");
    if (data.isUndefined()) return;
    const std::string scene = data.toString();
    StageReferance::outskirtsViewport = scene == host::scene::OUTER_CITY;
    preferOutskirts2D();
    if (!StageReferance::outskirtsViewport) releaseTerrain();
    const bool oldCampaign = StageReferance::campaignViewport, oldBattle = StageReferance::battleViewport;
    StageReferance::campaignViewport =
        scene == host::scene::CAMPAIGN_MAP || scene == host::scene::SINGLE_CAMPAIGN_MAP;
    setBattleViewport(scene == host::scene::BATTLE);
    // setBattleViewport already ran onResize if the battle flag changed. This covers the remaining
    // case, a campaign flag that changed with no battle before or after, so the layout runs at
    // most once here.
    if (!StageReferance::battleViewport && !oldBattle && StageReferance::campaignViewport != oldCampaign)
        StageReferance::onResize();
    scheduleCampaignCover();
    scheduleRightHud();
}

// Switches to the battle layout without waiting for the scene change; when that arrives with the
// battle scene, the flag already matches and nothing is done twice. battleCancelled takes it back.
void SceneFits::prepareBattleViewport() {
    setBattleViewport(true);
}

void SceneFits::battleCancelled() {
    setBattleViewport(false);
}

void SceneFits::setBattleViewport(bool on) {
    if (on == StageReferance::battleViewport || !StageReferance::_stage) return;
    StageReferance::battleViewport = on;
    if (on) {
        // Battle uses the stage's own showAll scaling, so the keyboard shift and the projection's
        // offset and scale are undone first; otherwise they would add to it.
        StageReferance::restoreKeyboardPosition();
        if (StageReferance::androidProjection) {
            StageReferance::androidProjection->setX(0);
            StageReferance::androidProjection->setY(0);
            StageReferance::androidProjection->setScaleX(1);
            StageReferance::androidProjection->setScaleY(1);
        }
        StageReferance::_stage->setAlign("");
        StageReferance::_stage->setScaleMode("showAll");
    } else {
        StageReferance::_stage->setAlign("TL");
        StageReferance::_stage->setScaleMode("noScale");
    }
    StageReferance::onResize();
}

void SceneFits::scheduleBattleDock() {
    if (StageReferance::battleViewport) schedule(dockTimer_, 250, 40, [this] { fitBattleDock(); });
}

// Stage rectangle of what the object visibly paints, which can be smaller than its bounds. The
// measurement is made once and kept in the object's own coordinates, so it still holds after a
// move or rescale. A missing result is cached too: an oversized object or a failed drawing is not
// tried again and uses plain bounds.
rt::RectF SceneFits::paintedDockRegion(rt::DisplayObject& object) {
    std::optional<rt::RectF>* known = entryOf(battlePaintBounds, object);
    if (!known) {
        std::optional<rt::RectF> painted;
        const rt::RectF own = object.getBounds(&object);
        // Rounds outward to whole pixels: bounds from -12.4 to 50.2 become x -13 and width 51 + 13
        // = 64. The shift puts -13 at bitmap column 0, and adding x back afterwards undoes it.
        const double x = std::floor(own.x), y = std::floor(own.y);
        const double w = std::ceil(own.right()) - x, h = std::ceil(own.bottom()) - y;
        if (w > 0 && w <= 1800 && h > 0 && h <= 320) {
            try {
                rt::BitmapData pixels(int(w), int(h), true, 0);
                rt::Affine shift;
                shift.tx = -x;
                shift.ty = -y;
                pixels.draw(object, shift);
                // The mask keeps the top three alpha bits, so pixels with an alpha of at least 32
                // count and fainter ones do not.
                const rt::RectF found = pixels.getColorBoundsRect(0xE0000000, 0, false);
                pixels.dispose();
                painted = rt::RectF{found.x + x, found.y + y, found.width, found.height};
            } catch (const std::exception&) {
                painted.reset();
            }
        }
        battlePaintBounds[&object] = {object.sharedSelf(), painted};
        known = &battlePaintBounds[&object].second;
    }
    if (!*known || (*known)->isEmpty()) return onStage(object);
    const rt::RectF r = **known;
    const rt::PointF a = object.localToGlobal({r.x, r.y}), b = object.localToGlobal({r.right(), r.bottom()});
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
}

// Searches visible children, and `depth` further levels, for the boss panels and nudges them
// inwards. Returns true when a panel with a non-empty region was found, even if it needed no move.
bool SceneFits::fitBattleBoss(rt::DisplayObjectContainer& container, int depth) {
    if (!StageReferance::_stage) return false;
    const double W = StageReferance::_stage->stageWidth(), H = StageReferance::_stage->stageHeight();
    bool placed = false;
    const auto children = container.children();
    for (const auto& child : children) {
        if (!child->visible() || child->alpha() <= 0) continue;
        const std::string cls = child->qualifiedClassName();
        if (cls == "battle.view.ui.top::BossInfoView" || cls == "battle.view.ui.top::BossInfoViewII" ||
            cls == "battle.view.ui.top::DoubleBossInfoView") {
            const rt::RectF region = paintedDockRegion(*child);
            if (region.isEmpty()) continue;
            const double margin = std::max(16.0, W * 0.04);
            rt::PointF* so = entryOf(bossInsets, *child);
            const rt::PointF sofar = so ? *so : rt::PointF{0, 0};
            // Moves left only, by at most 7.5% of the width in total. On a 1000 wide stage the
            // right edge may reach 960: at 1000 dx is -40; at 1100 it is -75, and the next tick
            // adds nothing because sofar has used up the allowance.
            const double dx = std::min(0.0, std::max(-W * 0.075 - sofar.x, W - margin - region.right()));
            const double dy = std::max(0.0, std::min(H * 0.04 - sofar.y, H * 0.022 - region.y));
            const rt::PointF local = intoParent(*child, dx, dy);
            child->setX(child->x() + local.x);
            child->setY(child->y() + local.y);
            bossInsets[child.get()] = {child, {sofar.x + dx, sofar.y + dy}};
            placed = true;
        } else if (depth > 0 && child->isContainer()) {
            placed |= fitBattleBoss(static_cast<rt::DisplayObjectContainer&>(*child), depth - 1);
        }
    }
    return placed;
}

// Measures the bottom pieces as one rectangle, then shrinks and moves them together inside the
// stage's margins. While manager, interface or pieces are missing it returns and waits for the
// next tick.
void SceneFits::fitBattleDock() {
    if (!StageReferance::battleViewport) {
        if (dockTimer_) dockTimer_->stop();
        return;
    }
    rt::ClassInfo* manager = definition(host::BATTLE_MANAGER);
    if (!manager || !StageReferance::_stage) return;
    rt::Value battle;
    try {
        battle = manager->callStatic("getInstance", {});
    } catch (const std::exception&) {
        return;
    }
    auto ui = member(battle, "battleUIView").as<rt::DisplayObjectContainer>();
    if (!ui || !ui->stage()) return;
    bool bossPlaced = false;
    try {
        bossPlaced = fitBattleBoss(*ui, 6);
        if (!bossPlaced) bossPlaced = fitBattleBoss(*StageReferance::_stage, 10);
    } catch (const std::exception&) {
    }
    std::vector<rt::DisplayObjectPtr> pieces;
    rt::RectF dock;
    for (const auto& child : ui->children()) {
        const std::string cls = child->qualifiedClassName();
        const std::string style = styleOf(*child);
        const bool bottom = startsWith(cls, "battle.view.bottom::");
        const bool strip = cls == "mainBar::StripView";
        const bool isPiece = bottom || strip || style == "battle.AutoFightBtn2" ||
                             style == "battle.HideOthersBg" || style == "battle.HideOthersBtn" ||
                             style == "battle.chatMessageBtn" || style == "maintoolbar.ConsortiaChatBtn" ||
                             (child->has("resourceLink") &&
                              child->get("resourceLink").toString() == "asset.battle.HideOthersBg");
        if (!isPiece || !child->visible()) continue;
        const rt::RectF region = bottom ? paintedDockRegion(*child) : onStage(*child);
        if (region.isEmpty()) continue;
        pieces.push_back(child);
        // The strip and fully transparent pieces move and scale with the dock but do not count
        // towards its size.
        if (child->alpha() > 0 && !strip) dock = dock.united(region);
    }
    if (pieces.empty() || dock.isEmpty()) return;
    const double W = StageReferance::_stage->stageWidth(), H = StageReferance::_stage->stageHeight();
    const double side = std::max(16.0, W * 0.04), bottomMargin = std::max(16.0, H * 0.028);
    const rt::RectF safe{side, 12, W - 2 * side, H - 12 - bottomMargin};
    if (safe.width <= 0 || safe.height <= 0) return;
    const double line = safe.bottom();
    const double scale = std::min({1.0, safe.width / dock.width, (line - 12) / dock.height});
    const double left = std::max(safe.x, std::min(dock.x, safe.right() - dock.width * scale));
    const double top = std::max(12.0, line - dock.height * scale);
    // Within half a pixel, and with no scaling needed, the dock counts as placed and the pieces
    // are left alone.
    if (!(scale == 1 && std::abs(dock.x - left) < 0.5 && std::abs(dock.y - top) < 0.5)) {
        for (auto& piece : pieces) {
            const rt::PointF origin = piece->localToGlobal({0, 0});
            const rt::PointF target{left + (origin.x - dock.x) * scale, top + (origin.y - dock.y) * scale};
            moveOnStage(*piece, target.x - origin.x, target.y - origin.y);
            piece->setScaleX(piece->scaleX() * scale);
            piece->setScaleY(piece->scaleY() * scale);
        }
    }
    // Stops once a boss panel was placed, or after 12 ticks, 3 seconds, since one may not appear.
    // The early returns above skip this, so a dock that is late can still use the remaining ticks
    // of its 40.
    if (dockTimer_ && (bossPlaced || dockTimer_->currentCount() >= 12)) dockTimer_->stop();
}

void SceneFits::scheduleRightHud() {
    // 90 ticks of 350 ms, 31.5 seconds. fitRightHud does not stop the timer on success, so pieces
    // that appear or change during that time are fitted again.
    if (!StageReferance::battleViewport) schedule(rightHudTimer_, 350, 90, [this] { fitRightHud(); });
}

// Depth-first search that returns the first match; a hidden or fully transparent container hides
// its whole subtree. Depth 0 looks at direct children alone, so 2 reaches three levels.
rt::DisplayObjectPtr SceneFits::rightControl(const rt::DisplayObjectContainer* container, const std::string& style,
                                                  int depth) {
    if (!container) return nullptr;
    for (const auto& child : container->children()) {
        if (!child->visible() || child->alpha() <= 0) continue;
        if (styleOf(*child) == style) return child;
        if (depth > 0 && child->isContainer())
            if (auto found = rightControl(static_cast<const rt::DisplayObjectContainer*>(child.get()), style,
                                          depth - 1))
                return found;
    }
    return nullptr;
}

void SceneFits::moveHudY(rt::DisplayObject& object, double shift) {
    if (std::abs(shift) < 0.5 || !object.parent()) return;
    object.setY(object.y() + intoParent(object, 0, shift).y);
}

void SceneFits::insetSettingsButton(rt::DisplayObjectContainer& smallMap) {
    auto button = rightControl(&smallMap, "smallMap.SetBtn", 2);
    if (!button || !StageReferance::_stage) return;
    // The position at first sight is kept and each tick starts from it, so the offset of -8, +6
    // does not add up over the ticks.
    rt::PointF* first = entryOf(settingsPositions, *button);
    if (!first) {
        settingsPositions[button.get()] = {button, {button->x(), button->y()}};
        first = &settingsPositions[button.get()].second;
    }
    button->setX(first->x - 8);
    button->setY(first->y + 6);
    const double W = StageReferance::_stage->stageWidth(), H = StageReferance::_stage->stageHeight();
    const double inset = std::max(12.0, H * 0.02);
    const rt::RectF b = onStage(*button);
    if (b.right() > W - inset) moveOnStage(*button, -(b.right() - (W - inset)), 0);
    moveHudY(*button, std::max(0.0, inset - onStage(*button).y));
}

// Stacks the right-hand pieces from the bottom up: the map buttons go above the lower limit, and
// the task view gets the space between them and an upper limit. Entering battle stops the timer.
void SceneFits::fitRightHud() {
    if (StageReferance::battleViewport) {
        if (rightHudTimer_) rightHudTimer_->stop();
        return;
    }
    ensureOutskirtsTerrain();
    if (StageReferance::_keyboardOffset != 0 || !StageReferance::_keyboardRoot.expired() ||
        !StageReferance::_stage)
        return;
    rt::ClassInfo* smallMapClass = definition(host::SMALL_MAP_BAR);
    if (!smallMapClass) return;
    const double W = StageReferance::_stage->stageWidth(), H = StageReferance::_stage->stageHeight();
    (void)W;
    auto smallMap = (smallMapClass->hasStatic("instance") ? smallMapClass->getStatic("instance") : rt::Value())
                        .as<rt::DisplayObjectContainer>();
    const bool mapOnStage = smallMap && smallMap->stage();
    if (mapOnStage) insetSettingsButton(*smallMap);
    const rt::Value tracker = staticInstance(host::TASK_TRACE_BAR);
    auto view = member(tracker, "taskTraceView").as<rt::DisplayObject>();
    auto mapButtons = member(tracker, "spaceMapButtonView").as<rt::DisplayObject>();
    if (!member(tracker, "isLoaded").toBool() || !view || !view->stage() || !view->visible()) return;
    auto attack = mapOnStage ? rightControl(smallMap.get(), "smallMap.AttackBtn", 3) : nullptr;
    auto outskirts = mapOnStage ? rightControl(smallMap.get(), "smallMap.OutercityBtn", 3) : nullptr;
    // Lower limit, 450 on a 600 high stage. An attack button below 330 replaces it, even with a
    // larger value such as 500; otherwise the outskirts button is tried, which can only reduce it.
    double lower = H * 0.75;
    if (attack && onStage(*attack).y > H * 0.55)
        lower = onStage(*attack).y;
    else if (outskirts && onStage(*outskirts).y > H * 0.55)
        lower = std::min(lower, onStage(*outskirts).y);
    if (mapButtons && mapButtons->stage() && mapButtons->visible()) {
        const rt::RectF b = onStage(*mapButtons);
        if (!b.isEmpty()) {
            // With lower at 400 and buttons 40 high, their bottom goes to 392 and lower becomes
            // 352, so the task view may then reach down to 340.
            moveHudY(*mapButtons, (lower - 8) - b.bottom());
            lower = std::min(lower, onStage(*mapButtons).y);
        }
    }
    double upper = H * 0.24;
    if (StageReferance::outskirtsViewport) {
        upper = H * 0.29;
        if (attack) upper = std::max(upper, onStage(*attack).bottom() + 10);
        if (auto castle = mapOnStage ? rightControl(smallMap.get(), "smallMap.ResultCastleBtn", 3) : nullptr)
            upper = std::max(upper, onStage(*castle).bottom() + 10);
    }
    const double bottomLine = lower - 12;
    if (!(bottomLine > upper)) return;
    // The scale found at first sight is put back before measuring. Without this a view once shrunk
    // would stay small when more room opens up.
    rt::PointF* native = entryOf(taskNativeScale, *view);
    if (!native) {
        taskNativeScale[view.get()] = {view, {view->scaleX(), view->scaleY()}};
        native = &taskNativeScale[view.get()].second;
    }
    view->setScaleX(native->x);
    view->setScaleY(native->y);
    rt::RectF b = onStage(*view);
    if (b.isEmpty()) return;
    const double factor = std::min(1.0, (bottomLine - upper) / b.height);
    if (factor < 1) {
        view->setScaleX(native->x * factor);
        view->setScaleY(native->y * factor);
        b = onStage(*view);
    }
    // In the outskirts the view hangs from the upper limit; elsewhere it rests on the bottom line,
    // so with that line at 340 a view 100 high starts at 240.
    const double top = StageReferance::outskirtsViewport ? upper : std::max(upper, bottomLine - b.height);
    moveHudY(*view, top - b.y);
}

rt::DisplayObject* SceneFits::terrainLoader() const {
    return terrainLoader_.get();
}

void SceneFits::ensureOutskirtsTerrain() {
    // An existing loader ends the call, so ticks during a load do not start a second one. After a
    // failure releaseTerrain empties it and a later tick may try again.
    if (!StageReferance::outskirtsViewport || terrainLoader_ || !definition(host::OUTER_CITY_MANAGER)) return;
    const rt::Value manager = staticInstance(host::OUTER_CITY_MANAGER);
    auto mapView = member(manager, "mapView").as<rt::DisplayObjectContainer>();
    const rt::Value model = member(manager, "model");
    if (!mapView || !mapView->stage() || model.isNullish()) return;
    const rt::Value info = member(model, "mapTempInfo");
    if (member(info, "Type").toNumber() != 0 || member(info, "Width").toNumber() != 10000 ||
        member(info, "Height").toNumber() != 10000)
        return;
    const double land = std::trunc(member(info, "Id").toNumber());
    // Written as a negation so that a NaN id is refused as well. The id must be 1 to 5 and agree
    // with MapFileId; 3 gives terrain/land-3.jpg.
    if (!(land >= 1 && land <= 5) || land != std::trunc(member(info, "MapFileId").toNumber())) return;
    terrainMap = mapView;
    auto loader = std::make_shared<rt::CodeLoader>("terrain");
    loader->setMouseEnabled(false);
    loader->setMouseChildren(false);
    terrainLoader_ = loader;
    auto& l = terrainListeners_;
    auto info2 = loader->contentLoaderInfo();
    l += info2->addEventListener(rt::ErrorEvent::IO_ERROR, [this](rt::Event&) { releaseTerrain(); });
    l += info2->addEventListener(rt::ErrorEvent::SECURITY_ERROR, [this](rt::Event&) { releaseTerrain(); });
    l += info2->addEventListener(rt::Event::COMPLETE, [this](rt::Event&) { showTerrain(); });
    l += mapView->addEventListener(rt::Event::REMOVED_FROM_STAGE, [this](rt::Event&) { releaseTerrain(); });
    try {
        rt::FileRef file = rt::FileRef::install("terrain/land-" + std::to_string(int(land)) + ".jpg");
        if (!file.exists()) throw rt::IOError("no terrain picture", rt::errnum::StreamError);
        rt::ByteArray bytes = file.readAll();
        rt::LoadContext context;
        context.allowCodeImport = false;
        loader->loadBytes(bytes.bytes(), std::move(context));
    } catch (const std::exception&) {
        releaseTerrain();
    }
}

void SceneFits::showTerrain() {
    auto mapView = terrainMap.lock();
    auto loader = std::dynamic_pointer_cast<rt::CodeLoader>(terrainLoader_);
    auto picture = loader ? std::dynamic_pointer_cast<rt::Bitmap>(loader->content()) : nullptr;
    auto data = picture ? picture->bitmapData() : nullptr;
    // The map may have gone while the picture was loading. The picture must be 1000 by 1000, which
    // the tenfold stretch below turns into the map's 10000, and index 0 puts it beneath the map's
    // other children.
    if (!mapView || !mapView->stage() || !data || data->width() != 1000 || data->height() != 1000) {
        releaseTerrain();
        return;
    }
    picture->setSmoothing(true);
    loader->setWidth(10000);
    loader->setHeight(10000);
    mapView->addChildAt(loader, 0);
}

void SceneFits::releaseTerrain() {
    // Also works with nothing loaded. Listeners and members are cleared first while the local copy
    // keeps the loader alive, so a call that comes back in during the removal finds nothing left
    // to do.
    terrainListeners_.clear();
    auto loader = std::dynamic_pointer_cast<rt::CodeLoader>(terrainLoader_);
    terrainLoader_.reset();
    terrainMap.reset();
    if (!loader) return;
    if (loader->parent()) loader->parent()->removeChild(loader);
    loader->unload();
}

void SceneFits::scheduleCampaignCover() {
    if (StageReferance::campaignViewport && !StageReferance::battleViewport)
        schedule(campaignCoverTimer_, 240, 24, [this] { fitCampaignCover(); });
}

void SceneFits::fitCampaignCover() {
    if (!StageReferance::campaignViewport || StageReferance::battleViewport) {
        if (campaignCoverTimer_) campaignCoverTimer_->stop();
        return;
    }
    auto mapView = member(staticInstance(host::CAMPAIGN_MANAGER), "mapView").as<rt::DisplayObjectContainer>();
    if (!mapView || !mapView->stage() || mapView->numChildren() < 3 ||
        mapView->qualifiedClassName() != "map.campaign.mediator.singlecampaign::SingleCampaignMapView")
        return;
    // Child 1 is taken as the backdrop once the map has at least three children; if it is not a
    // bitmap, nothing is changed.
    auto backdrop = std::dynamic_pointer_cast<rt::Bitmap>(mapView->getChildAt(1));
    if (!backdrop || !backdrop->bitmapData() || backdrop->bitmapData()->disposed() || !StageReferance::_stage) return;
    const double W = StageReferance::_stage->stageWidth(), H = StageReferance::_stage->stageHeight();
    rt::RectF b = onStage(*backdrop);
    if (W <= 0 || H <= 0 || b.isEmpty()) return;
    // The larger ratio covers the stage without gaps: an 800 by 600 backdrop on 1000 by 600 is
    // scaled by 1.25 to 1000 by 750, then centred at y -75.
    const double scale = std::max(W / b.width, H / b.height);
    backdrop->setSmoothing(true);
    backdrop->setScaleX(backdrop->scaleX() * scale);
    backdrop->setScaleY(backdrop->scaleY() * scale);
    b = onStage(*backdrop);
    moveOnStage(*backdrop, (W - b.width) / 2 - b.x, (H - b.height) / 2 - b.y);
    // One success is enough; a resize or scene switch starts the timer again.
    campaignCoverTimer_->stop();
}

void SceneFits::taskTrackerToggled(rt::Event& e) {
    auto* target = dynamic_cast<rt::DisplayObject*>(e.target());
    if (target && target->name() == "vuskAndroidHud2") scheduleRightHud();
}

// The timer and event lambdas hold a bare this. Timers are stopped and also stripped of their
// listeners, so that no later tick can reach the destroyed object even if a timer lives on
// elsewhere.
SceneFits::~SceneFits() {
    fitListeners_.clear();
    releaseTerrain();
    for (auto* t : {&dockTimer_, &rightHudTimer_, &campaignCoverTimer_})
        if (*t) {
            (*t)->stop();
            (*t)->removeAllEventListeners();
        }
}

} // namespace toplevel

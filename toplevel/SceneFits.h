#pragma once
// The scene fits of the stage reference as one object: on phones, single pieces of the host
// game's interface are moved and scaled, scene by scene. It holds the fits' timers, the
// terrain picture and what it measured of the game's pieces; the stage reference keeps the
// mode flags and forwards its fit operations here.
#include "runtime/display/container.h"
#include "runtime/display/geometry.h"
#include "runtime/events/event_dispatcher.h"
#include "runtime/loop/timer.h"

#include <map>
#include <memory>
#include <optional>
#include <string>

namespace toplevel {

class SceneFits {
public:
    SceneFits() = default;
    SceneFits(const SceneFits&) = delete;
    SceneFits& operator=(const SceneFits&) = delete;
    // Stops its timers and lets go of the terrain picture and the game's notifications.
    ~SceneFits();

    // Follows the host game's notifications and the stage's resizes.
    void bind(rt::EventDispatcher& events);

    // The outskirts stay 2D (the one game switch the fits change).
    void preferOutskirts2D();
    void sceneSwitched(rt::Event& e);
    void prepareBattleViewport();
    void battleCancelled();
    void setBattleViewport(bool on);

    // Battle: the bottom dock inside a safe area, the boss panel in from the corner.
    void scheduleBattleDock();
    void fitBattleDock();
    // True when at least one boss panel was placed.
    bool fitBattleBoss(rt::DisplayObjectContainer& container, int depth);
    // The painted part of an object on the stage, measured once per object.
    rt::RectF paintedDockRegion(rt::DisplayObject& object);

    // Outside battle: the right-hand interface clear of the small map's buttons.
    void scheduleRightHud();
    void fitRightHud();
    void insetSettingsButton(rt::DisplayObjectContainer& smallMap);
    static rt::DisplayObjectPtr rightControl(const rt::DisplayObjectContainer* container,
                                             const std::string& style, int depth);
    static void moveHudY(rt::DisplayObject& object, double shift);
    void taskTrackerToggled(rt::Event& e);

    // The outskirts' terrain picture under the map.
    void ensureOutskirtsTerrain();
    void releaseTerrain();
    rt::DisplayObject* terrainLoader() const;

    // The campaign map's backdrop stretched to cover the screen.
    void scheduleCampaignCover();
    void fitCampaignCover();

    rt::Timer* dockTimer() const { return dockTimer_.get(); }
    rt::Timer* rightHudTimer() const { return rightHudTimer_.get(); }
    rt::Timer* campaignCoverTimer() const { return campaignCoverTimer_.get(); }

private:
    void showTerrain();

    // Keyed weakly: the game's pieces come and go without telling.
    template <typename V>
    using WeakKeyed = std::map<const rt::DisplayObject*, std::pair<std::weak_ptr<rt::DisplayObject>, V>>;

    std::weak_ptr<rt::DisplayObjectContainer> terrainMap;
    std::shared_ptr<rt::DisplayObject> terrainLoader_;
    std::shared_ptr<rt::Timer> dockTimer_;
    std::shared_ptr<rt::Timer> rightHudTimer_;
    std::shared_ptr<rt::Timer> campaignCoverTimer_;
    WeakKeyed<rt::PointF> bossInsets;
    WeakKeyed<std::optional<rt::RectF>> battlePaintBounds;
    WeakKeyed<rt::PointF> settingsPositions;
    WeakKeyed<rt::PointF> taskNativeScale;
    rt::ListenerGroup fitListeners_;
    rt::ListenerGroup terrainListeners_;
};

} // namespace toplevel

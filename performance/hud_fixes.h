#pragma once
// Three corrections of the host game's interface that ride on the city HUD: the outskirts
// boss countdown drawn again in the device font, the mounts frame's progress labels
// drawn again ("12/100/100" as "12 / 100"), and event windows kept inside the screen.
#include "runtime/display/display_object.h"
#include "runtime/events/event.h"
#include "runtime/loop/timer.h"

#include <map>
#include <memory>

namespace rt {
class TextField;
}

namespace performance {

class AndroidCityHud;

class HudFixes {
public:
    static constexpr double MOUNT_REFRESH_MS = 250;
    static constexpr double EVENT_FIT_MS = 240;
    static constexpr int EVENT_FIT_REPEATS = 16;
    static constexpr double OPENING_MS = 15000;
    static constexpr const char* MOUNT_LABEL_NAME = "vuskMountProgress";

    explicit HudFixes(AndroidCityHud& hud);
    ~HudFixes();
    HudFixes(const HudFixes&) = delete;
    HudFixes& operator=(const HudFixes&) = delete;

    void updateBossClock();
    void onDisplayChange(rt::DisplayObject& object, bool added);
    void onClick(rt::Event& e);
    void scheduleEventFit();
    void fitEventWindows();
    void refreshMountLabels();
    void dispose();

    rt::TextField* displayBossClock() const { return displayBossClock_.get(); }
    bool isEventWindow(const rt::DisplayObject* o) const;
    size_t mountLabelCount() const { return mountLabels_.size(); }

private:
    void giveClockBack();
    void giveLabelsBack();
    void walkMounts(rt::DisplayObjectContainer& container);
    void fitOne(rt::DisplayObject& window);

    AndroidCityHud& hud_;
    std::weak_ptr<rt::TextField> nativeBossClock_;
    std::shared_ptr<rt::TextField> displayBossClock_;
    bool nativeBossClockWasVisible_ = true;
    std::weak_ptr<rt::DisplayObject> mountFrame_;
    double openingEventUntil_ = 0;
    std::map<const rt::DisplayObject*, std::pair<std::weak_ptr<rt::TextField>, std::shared_ptr<rt::TextField>>> mountLabels_;
    std::shared_ptr<rt::Timer> mountRefresh_;
    std::map<const rt::DisplayObject*, std::weak_ptr<rt::DisplayObject>> eventWindows_;
    std::shared_ptr<rt::Timer> eventWindowRefresh_;
};

} // namespace performance

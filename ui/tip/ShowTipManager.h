#pragma once
// Shows hover tips: one tip object per tip style, kept for the life of the framework, placed
// beside the pointer or on the first preferred side of the control that keeps it on the stage.
#include "runtime/display/container.h"
#include "runtime/events/event_dispatcher.h"
#include "ui/tip/Directions.h"
#include "ui/tip/TipInterfaces.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace gameloader {
class Framework;
}

namespace ui {

class ShowTipManager {
public:
    static constexpr double CENTRE_WIDTH = 860;
    static ShowTipManager& Instance();

    // The container tips are shown in (the top layer).
    void setup(std::shared_ptr<rt::DisplayObjectContainer> container);
    bool isSetUp() const { return !container_.expired(); }

    void addTip(const std::shared_ptr<ITipedDisplay>& target);
    void removeTip(ITipedDisplay* target);
    void showTip(ITipedDisplay* target);
    void hideTip(ITipedDisplay* target);
    void removeCurrentTip();
    void removeAllTip();
    void setSimpleTip(ITipedDisplay*, const std::string&) {}

    // The tip's position for a direction, relative to the target's start point.
    static rt::Point getTipPosByDirction(const rt::DisplayObject& tip, ITipedDisplay& target, int direction);
    // The first direction that fits the stage, else the one that needs the least shift.
    static DirectionPos chooseDirection(const rt::DisplayObject& tip, ITipedDisplay& target, rt::Point origin);
    // Asks once for the modules that bring the tip styles, through the loader that whoever
    // wires the framework hands over (the load queue).
    void startLoader();
    void setTipModuleLoader(std::function<void()> load) { loadTipModules_ = std::move(load); }
    bool loaderStarted() const { return loaderStarted_; }

    // None once the current target is gone, disposed or not.
    ITipedDisplay* currentTarget() const { return currentHolder_.expired() ? nullptr : current_; }
    rt::DisplayObject* cachedTip(const std::string& style) const;
    static bool TEST_CMD_SWITCH_HIDE;

    ~ShowTipManager();

private:
    friend class gameloader::Framework;
    ShowTipManager() = default;
    struct Registration {
        std::weak_ptr<rt::EventDispatcher> target;
        rt::ListenerGroup listeners;
    };
    rt::DisplayObject* tipFor(ITipedDisplay& target);
    void showNormalTip(ITipedDisplay& target);
    void followPointer();
    void stopFollowing();
    void hideStyle(const std::string& style);

    std::weak_ptr<rt::DisplayObjectContainer> container_;
    std::function<void()> loadTipModules_;
    std::map<ITipedDisplay*, std::unique_ptr<Registration>> targets_;
    std::map<std::string, std::shared_ptr<rt::DisplayObject>> cache_;
    // The current target is held weakly: a target may be destroyed without dispose while
    // its tip shows. The raw pointer is read only while the holder lives.
    ITipedDisplay* current_ = nullptr;
    std::weak_ptr<rt::DisplayObject> currentHolder_;
    std::string currentStyle_;
    rt::DisplayObject* currentTip_ = nullptr;
    rt::ListenerHandle follow_;
    bool loaderStarted_ = false;
};

} // namespace ui

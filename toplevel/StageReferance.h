#pragma once
// The one way to the stage and to the size the game lays out against. Static: every
// module of the shared definition space sees the same state. On phones it also keeps a
// game viewport that scales the 1000 x 600 design to the screen, and slides the view
// above the soft keyboard.
#include "runtime/core/class_builder.h"
#include "runtime/display/sprite.h"
#include "runtime/display/stage.h"
#include "runtime/loop/timer.h"

#include <map>
#include <optional>
#include <memory>
#include <string>

namespace toplevel {

class SceneFits;

class StageReferance : public rt::Object {
    VORNA_OBJECT(StageReferance, rt::Object)
public:
    static constexpr double CAMPAIGN_SCALE = 0.85;
    static constexpr int DESIGN_WIDTH = 1000;
    static constexpr int DESIGN_HEIGHT = 600;
    static constexpr const char* VIEWPORT_NAME = "vuskAndroidGameViewport";
    static constexpr int RESIZE_PRIORITY = 100;
    // The focused field's bottom is kept this far above the keyboard.
    static constexpr double KEYBOARD_MARGIN = 12;

    // Once; later calls are ignored.
    static void setup(std::shared_ptr<rt::Stage> stage, bool debug = false);
    static bool isSetUp() { return bool(_stage); }

    static rt::Stage* stage() { return _stage.get(); }
    static std::shared_ptr<rt::Stage> stagePtr() { return _stage.lock(); }
    // The viewport on phones, else the stage: where layers and screens go.
    static rt::DisplayObjectContainer* layoutRoot();
    static std::shared_ptr<rt::DisplayObjectContainer> layoutRootPtr();
    static std::shared_ptr<rt::Sprite> viewport() { return androidProjection; }

    static int stageWidth() { return _stageWidth; }
    static void setStageWidth(int w);
    static int stageHeight() { return _stageHeight; }
    static void setStageHeight(int h);
    // Sends one resize event if a dimension changed since the last commit.
    static void commit();

    static rt::ListenerHandle addEventListener(std::string type, rt::EventDispatcher::Listener listener,
                                               bool useCapture = false, int priority = 0);
    static void removeEventListener(rt::ListenerHandle& handle) { handle.remove(); }
    static rt::EventDispatcher& dispatcher();
    // By name: (type, listener, capture, priority) and (type, listener, capture).
    static rt::Value addEventListenerByName(rt::Args args);
    static rt::Value removeEventListenerByName(rt::Args args);

    static int gameStageWidth() { return _stageWidth < 800 ? 800 : _stageWidth; }
    static int gameStageHeight() { return _stageHeight < 480 ? 480 : _stageHeight; }
    static double gameScaleX() { return gameStageWidth() < 1000 ? gameStageWidth() / 1000.0 : 1; }
    static double gameScaleY() { return gameStageHeight() < 600 ? gameStageHeight() / 600.0 : 1; }

    static bool stageMouseChildren() { return _stageMouseChildren; }
    static void setStageMouseChildren(bool on);

    // Scene modes (the scene fits switch them); a change lays the viewport out again.
    static bool battleViewport;
    static bool campaignViewport;
    static bool outskirtsViewport;
    static bool keyBoardEnable;
    static bool isDebug;

    static double keyboardOffset() { return _keyboardOffset; }
    static rt::DisplayObject* keyboardRoot() { return _keyboardRoot.lock().get(); }
    static rt::EventDispatcher* sceneEvents() { return _sceneEvents.get(); }

    // Re-lays the viewport out now (a platform resize or a scene mode change).
    static void onResize();
    // One keyboard tick: keeps the focused field above the soft keyboard.
    static void keepInputVisible();
    static void restoreKeyboardPosition();
    // One tick of the wait for the host game's notification dispatcher.
    static void bindSceneEvents();

    // Scene fits (SceneFits): corrections of single pieces of the host game's interface,
    // scene by scene, on phones. They reach the game only by names and run on timer ticks.
    // The operations keep their names here and forward to the one fits object.
    static SceneFits& fits();
    static void preferOutskirts2D();
    static void sceneSwitched(rt::Event& e);
    static void prepareBattleViewport();
    static void battleCancelled();
    static void setBattleViewport(bool on);
    static void scheduleBattleDock();
    static void fitBattleDock();
    // True when at least one boss panel was placed.
    static bool fitBattleBoss(rt::DisplayObjectContainer& container, int depth);
    // The painted part of an object on the stage, measured once per object.
    static rt::RectF paintedDockRegion(rt::DisplayObject& object);
    static void scheduleRightHud();
    static void fitRightHud();
    static void insetSettingsButton(rt::DisplayObjectContainer& smallMap);
    static rt::DisplayObjectPtr rightControl(const rt::DisplayObjectContainer* container, const std::string& style,
                                             int depth);
    static void moveHudY(rt::DisplayObject& object, double shift);
    static void ensureOutskirtsTerrain();
    static void releaseTerrain();
    static void scheduleCampaignCover();
    static void fitCampaignCover();
    static void taskTrackerToggled(rt::Event& e);
    static rt::Timer* dockTimer();
    static rt::Timer* rightHudTimer();
    static rt::Timer* campaignCoverTimer();
    static rt::DisplayObject* terrainLoader();

    // The framework's end (it owns this state): forgets the stage and every listener, so
    // that setup runs again in the next runtime.
    static void releaseState();
    static void joinFramework();

private:
    static void updateStageDimensions();
    static void onNextFrame();
    static void listenForNextFrame();
    static void onKeyboard(bool opened);
    friend class SceneFits;

    static int _stageHeight;
    static int _stageWidth;
    // The stage as this class knows it: never kept alive by it (the window owns it).
    class WeakStage {
    public:
        WeakStage& operator=(const std::shared_ptr<rt::Stage>& stage) {
            stage_ = stage;
            return *this;
        }
        std::shared_ptr<rt::Stage> lock() const { return stage_.lock(); }
        rt::Stage* get() const { return stage_.lock().get(); }
        rt::Stage* operator->() const { return get(); }
        rt::Stage& operator*() const { return *get(); }
        explicit operator bool() const { return !stage_.expired(); }
        void reset() { stage_.reset(); }

    private:
        std::weak_ptr<rt::Stage> stage_;
    };
    static WeakStage _stage;
    static std::shared_ptr<rt::Sprite> androidProjection;
    static std::shared_ptr<rt::Timer> keyboardTimer;
    static std::weak_ptr<rt::DisplayObject> _keyboardRoot;
    static std::shared_ptr<rt::Timer> sceneHookTimer;
    static std::shared_ptr<rt::EventDispatcher> _sceneEvents;
    static bool _stageMouseChildren;
    static double _keyboardOffset;
    static std::shared_ptr<rt::EventDispatcher> eventDispatcher;
    static std::map<std::string, bool> _dict;
    // The fits' state; made on first use, replaced whole when the tests start over.
    static std::unique_ptr<SceneFits> _fits;
};

} // namespace toplevel

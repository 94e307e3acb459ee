#pragma once
// Large touch buttons over the host game's city interface on phones: fold the chat, the
// task queue and the main tool bar, stand in for the quest tracker's small arrow, and a
// clean mode that makes the game's layers transparent except an enlarged chat. Works in
// screen pixels on the stage, above the game viewport. Carries the window and label
// fixes (HudFixes) on its subscriptions.
#include "performance/hidden_elements.h"
#include "performance/hud_words.h"

#include "runtime/core/definition_space.h"
#include "runtime/display/sprite.h"
#include "runtime/display/stage.h"
#include "runtime/loop/timer.h"

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace performance {

class HudFixes;

class AndroidCityHud : public rt::Sprite {
    VORNA_OBJECT(AndroidCityHud, rt::Sprite)
public:
    static constexpr double MARGIN = 8;
    static constexpr double GAP = 5;
    static constexpr double REFRESH_MS = 140;
    static constexpr double SCENE_REFRESH_MS = 500;
    static constexpr int SCENE_REFRESH_REPEATS = 30;
    static constexpr double MOVE_MS = 150;
    enum Button { CHAT = 0, QUEUE = 1, TRACKER = 2, BOTTOM = 3, CLEAN = 4 };

    using Language = std::function<std::string()>;
    using CleanChanged = std::function<void(bool)>;
    static std::shared_ptr<AndroidCityHud> create(std::shared_ptr<rt::Stage> stage,
                                                  std::shared_ptr<rt::DefinitionSpace> domain, Language language,
                                                  CleanChanged onCleanChanged);
    AndroidCityHud();
    ~AndroidCityHud() override;

    void layout();
    void requestLayout();
    void sceneRefresh();
    void setClean(bool on);
    void dispose();
    // Whether an open dialog, drawn on the stage, overlaps the stage rectangle.
    bool dialogCovers(const rt::RectF& area);
    // Called at the end of every layout, after the buttons under dialogs are hidden.
    void setAfterLayout(std::function<void()> f) { afterLayout_ = std::move(f); }

    bool clean() const { return clean_; }
    bool cleanChatOpen() const { return cleanChatOpen_; }
    const std::array<bool, 4>& collapsed() const { return collapsed_; }
    rt::Sprite& button(int index) const { return *buttons_[size_t(index)]; }
    // The target of a button's last placement.
    rt::PointF position(int index) const { return positions_[size_t(index)]; }
    // "size:direction" of a button's last drawing.
    const std::string& paintKey(int index) const { return paintKeys_[size_t(index)]; }
    int layoutCount() const { return layouts_; }
    HudFixes& fixes() const { return *fixes_; }
    rt::Stage& gameStage() const { return *stage_; }
    rt::DefinitionSpace& domain() const { return *domain_; }

    // The clicks the buttons handle (public so that tests can press them without a pointer).
    void press(int index);

private:
    void setup();
    void subscribe();
    // One pass of the buttons: what the scene holds, then each button group in turn.
    struct LayoutPass {
        explicit LayoutPass(const HudWords& w) : words(w) {}
        const HudWords& words;
        double size = 0;
        rt::Value chatBar;
        rt::DisplayObjectPtr chat;
        bool chatAttached = false;
        std::optional<rt::RectF> downBounds;
        rt::DisplayObjectPtr queue;
        rt::Value tracker;
        bool trackerAttached = false;
        rt::DisplayObjectPtr toolBar;
        // Folded in this pass; every other folded part comes back.
        std::set<const rt::DisplayObject*> hiddenNow;
    };
    void layoutButtons();
    LayoutPass measure(const HudWords& words) const;
    void fold(LayoutPass& pass, const rt::DisplayObjectPtr& element);
    void hideForCleanMode(LayoutPass& pass);
    void placeCleanButton(LayoutPass& pass);
    void placeQueueButton(LayoutPass& pass);
    void placeChatButton(LayoutPass& pass);
    void placeTrackerButton(LayoutPass& pass);
    void placeBottomButton(LayoutPass& pass);
    void onFullScreenClick(rt::Event& e);
    void onDisplayChange(rt::Event& e, bool added);
    std::string sceneType() const;
    rt::Value instanceOf(const char* name) const;
    rt::DisplayObjectPtr displayOf(const char* name) const;
    void place(int index, double x, double y, double size, int direction, const std::string& name);
    void paint(int index, double size, int direction);
    void onFrame();
    void restoreFolded();
    rt::Value layerManager() const;
    void cleanLayers();
    void expandChat(const rt::RectF& area);
    void restoreChat();
    void placeTracker(const rt::Value& tracker, const rt::RectF& area, double size, const HudWords& words);
    void giveArrowBack();
    bool trackDialogs(rt::DisplayObject& object, bool added);
    std::vector<rt::RectF> openDialogBounds();
    void hideButtonsUnderDialogs();
    rt::RectF chatVisibleArea(const rt::Value& chatBar, const rt::DisplayObject& chat) const;

    std::shared_ptr<rt::Stage> stage_;
    std::shared_ptr<rt::DefinitionSpace> domain_;
    Language language_;
    CleanChanged onCleanChanged_;
    std::function<void()> afterLayout_;
    std::weak_ptr<rt::EventDispatcher> sceneEvents_;
    bool clean_ = false;
    bool cleanChatOpen_ = false;
    std::weak_ptr<rt::DisplayObject> nativeTaskArrow_;
    double arrowAlpha_ = 1;
    bool arrowMouse_ = true, arrowChildren_ = true;
    std::weak_ptr<rt::DisplayObject> enlargedChat_;
    std::weak_ptr<rt::DisplayObject> cleanTaskView_;
    bool taskWasVisible_ = true;
    struct Placement {
        double x = 0, y = 0, scaleX = 1, scaleY = 1;
    } chatTransform_;
    std::optional<rt::RectF> taskAnchor_;
    std::string cityScene_;
    rt::ClassInfo* dialogClass_ = nullptr;
    std::array<std::shared_ptr<rt::Sprite>, 5> buttons_;
    std::array<bool, 4> collapsed_{false, false, false, false};
    HiddenElements panelHidden_;
    HiddenElements cleanHidden_;
    std::shared_ptr<rt::Timer> refresh_;
    std::shared_ptr<rt::Timer> sceneRefresh_;
    std::array<rt::PointF, 5> positions_{};
    std::array<bool, 5> placedOnce_{};
    struct Movement {
        rt::PointF from, to;
        double start;
    };
    std::array<std::optional<Movement>, 5> animations_;
    std::map<const rt::DisplayObject*, std::weak_ptr<rt::DisplayObject>> dialogs_;
    std::array<std::string, 5> paintKeys_;
    std::unique_ptr<HudFixes> fixes_;
    rt::ListenerGroup stageListeners_;
    rt::ListenerGroup sceneListeners_;
    rt::ListenerHandle frameListener_;
    rt::RectF area_;
    int layouts_ = 0;
    bool disposed_ = false;
};

} // namespace performance

#pragma once
// The performance module's document class: a small settings panel at the top centre of a
// phone screen (scene effects, hit effects, image quality) and, once the host game's main
// tool bar stands, the city HUD. Everything of the host game is reached by name.
#include "runtime/display/sprite.h"
#include "runtime/loop/timer.h"

#include <memory>
#include <string>
#include <vector>

namespace rt {
class CodeLoader;
class DefinitionSpace;
class KeyValueStore;
} // namespace rt

namespace performance {

class AndroidCityHud;

class AndroidPerformance : public rt::Sprite {
    VORNA_OBJECT(AndroidPerformance, rt::Sprite)
public:
    static constexpr const char* STORE_NAME = "vuskAndroidKalite";
    static constexpr const char* QUALITY_KEY = "q";
    static constexpr const char* TEXT_FIX_MODULE = "AndroidYazi";
    static constexpr double POLL_MS = 500;
    static constexpr int POLL_REPEATS = 120;

    AndroidPerformance();
    ~AndroidPerformance() override;

    // One poll tick: attaches once the host game's tool bar stands.
    void attachTick();
    bool attachedToGame() const { return attached_; }
    void redraw();
    // The game's language: its settings-frame title, else the start parameter, else the runtime's.
    std::string currentLanguage() const;
    // Inverts a boolean member of the host settings object and saves it.
    void toggle(const std::string& member);
    void toggleQuality();
    // "low", "medium" or "" (nothing stored, or a store that cannot be read).
    std::string storedQuality() const;
    // min(stage width / 320, max(1, dpi / 160)).
    double panelScale() const;

    // Hides the panel while an open dialog overlaps it: the dialog is what the player is
    // looking at, and the panel lies above the whole game viewport.
    void followDialogs();
    bool hiddenByDialog() const { return dialogHidden_; }

    bool panelOpen = false;
    AndroidCityHud* cityHud() const { return cityHud_.get(); }
    const std::vector<std::shared_ptr<rt::Sprite>>& buttons() const { return buttons_; }

private:
    void start();
    void stop();
    void loadTextFix();
    void applyVisibility();
    void addButton(const std::string& text, double y, double width, double height, double scale,
                   std::function<void()> onClick);
    std::shared_ptr<rt::KeyValueStore> store() const;

    std::shared_ptr<rt::DefinitionSpace> domain_;
    mutable std::shared_ptr<rt::KeyValueStore> store_;
    std::shared_ptr<AndroidCityHud> cityHud_;
    std::shared_ptr<rt::Timer> poll_;
    std::shared_ptr<rt::CodeLoader> textFix_;
    std::vector<std::shared_ptr<rt::Sprite>> buttons_;
    rt::ListenerGroup stageListeners_;
    rt::ListenerGroup ownListeners_;
    bool cleanHidden_ = false;
    bool dialogHidden_ = false;
    bool started_ = false;
    bool attached_ = false;
};

} // namespace performance

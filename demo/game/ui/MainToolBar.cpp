/*
 * Builds the row of scene buttons and keeps each with its scene type, so buttonFor() can look it
 * up. A click only sends a SWITCH_SCENE notification; the bar does not touch the scenes itself.
 * install() fills the shared slot that instance() reads.
 */
#include "contracts/host_game.h"
#include "demo/game/manager/NotificationManager.h"
#include "demo/game/ui/CityBars.h"
#include "demo/game/ui/Pieces.h"
#include "runtime/display/input_events.h"

namespace zeltu {
namespace {

std::shared_ptr<MainToolBar>& slot() {
    // Never deleted, so it is not torn down at exit.
    static auto* one = new std::shared_ptr<MainToolBar>();
    return *one;
}

} // namespace

std::shared_ptr<MainToolBar> MainToolBar::instance() {
    return slot();
}

void MainToolBar::install(std::shared_ptr<MainToolBar> bar) {
    slot() = std::move(bar);
    // Follows the slot, so installing null sets the flag back to false.
    ISINIT = bool(slot());
}

MainToolBar::MainToolBar() {
    namespace scene = contracts::host::scene;
    setName("mainToolBar");
    pieces::make("mainToolBar.Back", *this, 0, 0);
    const std::pair<const char*, const char*> entries[] = {
        {"mainToolBar.CityBtn", scene::SPACE},           {"mainToolBar.CastleBtn", scene::CASTLE},
        {"mainToolBar.OuterCityBtn", scene::OUTER_CITY}, {"mainToolBar.CampaignBtn", scene::CAMPAIGN_MAP},
        {"mainToolBar.BattleBtn", scene::BATTLE},
    };
    double x = 10;
    for (auto& [style, type] : entries) {
        auto button = pieces::make<ui::BaseButton>(style, *this, x, 10);
        // Advances before the null check, so a missing button leaves a gap and the others keep
        // their places at 10, 110, 210, 310 and 410.
        x += 100;
        if (!button) continue;
        std::string sceneType = type;
        button->addEventListener(rt::MouseEvent::CLICK, [sceneType](rt::Event&) {
            NotificationManager::instance()->send(contracts::host::notify::SWITCH_SCENE, rt::Value(sceneType));
        });
        buttons_.emplace_back(sceneType, button);
    }
    // After five steps x is 510, which puts this piece at 530.
    pieces::make("mainToolBar.PayBtn", *this, x + 20, 5);
}

std::shared_ptr<ui::BaseButton> MainToolBar::buttonFor(const std::string& sceneType) const {
    for (auto& [type, button] : buttons_)
        if (type == sceneType) return button;
    return nullptr;
}

VORNA_DEFINE_CLASS(MainToolBar, "ui.maintoolbar.MainToolBar") {
    cls.staticVariable("ISINIT", &MainToolBar::ISINIT)
        .staticAccessor("instance", [] { return rt::Value(rt::ObjectPtr(MainToolBar::instance())); });
}

} // namespace zeltu

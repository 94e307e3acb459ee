/*
 * Adds the live pieces to a freshly painted scene: the outskirts map and boss panel, the battle
 * interface, or the campaign map. decorate picks the builder by scene type, and the builders count
 * on the painted picture being child 0. Each builder leaves its main view in a manager that lives
 * for the whole run, where registered accessors hand it out. The boss clock and the retreat plate
 * report back through NotificationManager, so nothing here calls the scene manager directly.
 */
#include "demo/game/scene/SceneParts.h"

#include "contracts/host_game.h"
#include "demo/game/manager/NotificationManager.h"
#include "loading/assets/ArtKit.h"
#include "runtime/display/bitmap.h"
#include "runtime/display/bitmap_data.h"
#include "runtime/display/input_events.h"
#include "runtime/display/shape.h"
#include "runtime/loop/timer.h"
#include "runtime/text/text_field.h"

#include <cairo.h>

#include <algorithm>
#include <functional>

namespace zeltu {

namespace host = contracts::host;

// -- outskirts ------------------------------------------------------------------

// The outskirts map view: 10000 x 10000 units of land, of which the screen shows a corner.
class OuterCityMapView : public rt::Sprite {
    // Adds nothing to a sprite; the class is there to be registered under its own name at the end
    // of the file, like the other empty views here.
    VORNA_OBJECT(OuterCityMapView, rt::Sprite)
};

class OuterCityBossInfoView : public rt::Sprite {
    VORNA_OBJECT(OuterCityBossInfoView, rt::Sprite)
};

// Holds the outskirts' state: its map template and the boss that comes back at a time.
class OuterCityManager : public rt::Object {
    VORNA_OBJECT(OuterCityManager, rt::Object)
public:
    // The first call creates the manager and so also starts the boss clock. The pointer is never
    // deleted.
    static std::shared_ptr<OuterCityManager>& instance() {
        static auto* one = new std::shared_ptr<OuterCityManager>(std::make_shared<OuterCityManager>());
        return *one;
    }
    OuterCityManager() {
        rt::Value info = rt::Value::map();
        info.set("Type", 0);
        info.set("Id", 2);
        info.set("MapFileId", 2);
        info.set("Width", 10000);
        info.set("Height", 10000);
        // In seconds: 7200 + 840 + 9 = 8049.
        boss.set("leftBossTime", 2 * 3600 + 14 * 60 + 9);
        model.set("mapTempInfo", info);
        model.set("bossInfo", boss);
        clock = rt::Timer::create(1000);
        // Ticks once a second whether or not the outskirts are on screen. The bare `this` holds
        // because instance() never lets the manager go.
        clock->addEventListener(rt::TimerEvent::TIMER, [this](rt::Event&) {
            const double left = boss.get("leftBossTime").toNumber();
            // The text shows the value from before the step: at 8049 it says 8049 while 8048 is
            // stored. At 0 it shows 0 and the next round starts from 10800.
            boss.set("leftBossTime", left > 0 ? left - 1 : 3 * 3600);
            // There is no text field until the outskirts scene has been built; the countdown runs
            // on without it.
            if (bossText) bossText->setText("Kalan: " + std::to_string(int(left)) + " sn");
            NotificationManager::instance()->send(host::notify::OUTER_CITY_UPDATE_BOSS_TIME);
        });
        clock->start();
    }
    // These maps are made before the constructor's body runs, which is why it can fill them
    // straight away.
    rt::Value model = rt::Value::map();
    rt::Value boss = rt::Value::map();
    // Both stay null until the outskirts are built, and a rebuilt scene replaces them, so the
    // clock writes to the newest panel.
    std::shared_ptr<OuterCityMapView> mapView;
    std::shared_ptr<rt::TextField> bossText;
    std::shared_ptr<rt::Timer> clock;

    rt::Value mapViewValue() const { return rt::Value(rt::ObjectPtr(mapView)); }
    rt::Value modelValue() const { return model; }
};

// -- battle ---------------------------------------------------------------------

class BattleDockView : public rt::Sprite {
    VORNA_OBJECT(BattleDockView, rt::Sprite)
};
class BossInfoView : public rt::Sprite {
    VORNA_OBJECT(BossInfoView, rt::Sprite)
};

class BattleManager : public rt::Object {
    VORNA_OBJECT(BattleManager, rt::Object)
public:
    static std::shared_ptr<BattleManager>& instance() {
        static auto* one = new std::shared_ptr<BattleManager>(std::make_shared<BattleManager>());
        return *one;
    }
    // Null until a battle scene is built. The manager shares ownership, so the view stays alive
    // even when its scene is off the screen.
    std::shared_ptr<rt::Sprite> battleUIView;
    rt::Value battleUIViewValue() const { return rt::Value(rt::ObjectPtr(battleUIView)); }
};

// -- campaign -------------------------------------------------------------------

class SingleCampaignMapView : public rt::Sprite {
    VORNA_OBJECT(SingleCampaignMapView, rt::Sprite)
};

class CampaignManager : public rt::Object {
    VORNA_OBJECT(CampaignManager, rt::Object)
public:
    static std::shared_ptr<CampaignManager>& instance() {
        static auto* one = new std::shared_ptr<CampaignManager>(std::make_shared<CampaignManager>());
        return *one;
    }
    std::shared_ptr<SingleCampaignMapView> mapView;
    rt::Value mapViewValue() const { return rt::Value(rt::ObjectPtr(mapView)); }
};

namespace parts {
namespace {

// The plate is drawn at the shape's own origin and the shape is then moved, so x and y are in the
// parent's coordinates.
std::shared_ptr<rt::Shape> panel(double x, double y, double w, double h) {
    auto s = std::make_shared<rt::Shape>();
    loading::art::plate(s->graphics(), 0, 0, w, h, 10);
    s->setX(x);
    s->setY(y);
    return s;
}

void outskirts(rt::Sprite& scene) {
    auto& manager = OuterCityManager::instance();
    manager->mapView = std::make_shared<OuterCityMapView>();
    manager->mapView->setName("outerCityMap");
    // The painted scene lies on the map; the terrain goes beneath it.
    if (scene.numChildren() > 0) {
        // Child 0 is the painted picture, as GameScene adds it before the name plate and the
        // title. It moves into the map view, slightly see-through so that what lies beneath can
        // show.
        auto picture = scene.getChildAt(0);
        scene.removeChild(picture);
        picture->setAlpha(0.82);
        manager->mapView->addChild(picture);
    }
    // Back at index 0, the map takes the picture's old place under the name plate and the title.
    scene.addChildAt(manager->mapView, 0);
    auto boss = std::make_shared<OuterCityBossInfoView>();
    boss->setName("bossInfo");
    // Centred on a stage 1000 wide: 390 + 220 / 2 = 500. At 70 it starts below the name plate,
    // which ends at 14 + 36 = 50.
    boss->setX(390);
    boss->setY(70);
    boss->addChild(panel(0, 0, 220, 60));
    auto title = loading::art::goldText("bossTitle", 200, 13);
    title->setX(10);
    title->setY(6);
    title->setText("Kurt Kral geri dönüyor");
    boss->addChild(title);
    // Kept in the manager because the clock writes the remaining time into it. It stays empty
    // until the next tick.
    manager->bossText = loading::art::goldText("bossTime", 200, 15);
    manager->bossText->set("stylename", "outercity.BossInfo.bossTimeTxt");
    manager->bossText->setX(10);
    manager->bossText->setY(28);
    boss->addChild(manager->bossText);
    scene.addChild(boss);
}

// A plate of the battle's dock that answers a click.
std::shared_ptr<rt::Sprite> plate(const std::string& name, const std::string& text, double x, double y,
                                  std::function<void()> onClick) {
    auto button = std::make_shared<rt::Sprite>();
    button->setName(name);
    button->setX(x);
    button->setY(y);
    button->addChild(panel(0, 0, 130, 70));
    auto label = loading::art::goldText(name + "Label", 130, 14);
    label->setY(25);
    label->setText(text);
    // Neither the label nor the panel takes the mouse, so a click anywhere on the plate belongs to
    // the button.
    label->setMouseEnabled(false);
    button->addChild(label);
    button->setButtonMode(true);
    button->setMouseChildren(false);
    button->addEventListener(rt::MouseEvent::CLICK, [onClick = std::move(onClick)](rt::Event&) { onClick(); });
    return button;
}

void battle(rt::Sprite& scene) {
    auto ui = std::make_shared<rt::Sprite>();
    ui->setName("battleUIView");
    auto dock = std::make_shared<BattleDockView>();
    dock->setName("battleDock");
    dock->addChild(panel(0, 0, 1000, 110));
    auto status = loading::art::goldText("battleStatus", 1000, 12);
    status->setY(88);
    dock->addChild(status);
    auto boss = std::make_shared<BossInfoView>();
    boss->setName("bossInfo");
    boss->addChild(panel(0, 0, 300, 56));
    auto name = loading::art::goldText("bossName", 280, 15);
    name->setX(10);
    name->setY(8);
    boss->addChild(name);

    // Each plate does something; "Geri çekil" leaves the battle for the city.
    struct Fight {
        int health = 100;
    };
    // Shared by all the click handlers and alive as long as they are. The scene is cached, so the
    // boss's health would last from one visit to the next if retreating didn't reset it.
    auto fight = std::make_shared<Fight>();
    // Weak, so the handlers don't keep the text fields alive by themselves; show skips a field
    // that is gone.
    std::weak_ptr<rt::TextField> weakName = name, weakStatus = status;
    auto show = [fight, weakName, weakStatus](const std::string& said) {
        if (auto n = weakName.lock())
            n->setText(fight->health > 0 ? "Taş Dev · %" + std::to_string(fight->health) : "Taş Dev yenildi");
        if (auto s = weakStatus.lock()) s->setText(said);
    };
    // Writes the full health into the name field and leaves the status line empty.
    show("");
    struct Skill {
        const char* text;
        int damage;
        const char* said;
    };
    const Skill skills[] = {{"Saldırı", 8, "Kılıçlar Taş Dev'e indi."},
                            {"Kalkan", 0, "Kalkanlar kalktı: birlikler korunuyor."},
                            {"Büyü", 12, "Büyü Taş Dev'i sarstı."},
                            {"Ok yağmuru", 10, "Oklar Taş Dev'in üstüne yağdı."},
                            {"Şifa", 0, "Yaralılar iyileşti."}};
    // The plates are 130 wide and 150 apart: the skills start at 60, 210, 360, 510 and 660. That
    // leaves x at 810 for the retreat plate, which ends at 940 and so has the same margin of 60.
    double x = 60;
    for (int i = 0; i < 5; ++i, x += 150) {
        // Each handler captures its own copy, since the array ends with this function. The texts
        // are literals and outlast it.
        const Skill skill = skills[i];
        dock->addChild(plate("skill" + std::to_string(i), skill.text, x, 20, [fight, show, skill] {
            // Once the boss is beaten, a skill only points the player to the retreat plate.
            if (fight->health <= 0) return show("Taş Dev yenildi; Geri çekil ile şehre dön.");
            // Health stops at 0. Eight hits of 12 bring 100 down to 4, and the ninth gives max(0,
            // -8) = 0 and the victory line. A skill with damage 0 only changes the status text.
            fight->health = std::max(0, fight->health - skill.damage);
            show(fight->health > 0 ? skill.said : "Zafer! Taş Dev yenildi.");
        }));
    }
    dock->addChild(plate("retreatButton", "Geri çekil", x, 20, [fight, show] {
        // Reset before leaving, because the same cached scene comes back at the next battle.
        fight->health = 100;
        show("");
        // SceneManager listens for this and swaps the battle for the city.
        NotificationManager::instance()->send(host::notify::SWITCH_SCENE, rt::Value(host::scene::SPACE));
    }));
    // 490 + 110 = 600, so the dock sits on the bottom edge of a stage 600 high.
    dock->setY(490);
    ui->addChild(dock);
    // Clear of the stage's top right corner.
    boss->setX(692);
    boss->setY(8);
    ui->addChild(boss);
    scene.addChild(ui);
    // Set while the scene is being built, so the view can already be found when switchTo announces
    // the battle.
    BattleManager::instance()->battleUIView = ui;
}

void campaign(rt::Sprite& scene) {
    auto map = std::make_shared<SingleCampaignMapView>();
    map->setName("campaignMap");
    // This empty sprite takes index 0, which makes the backdrop child 1 and the route child 2 of
    // the map.
    map->addChild(std::make_shared<rt::Sprite>());
    // The backdrop: the scene's picture as a bitmap of its own.
    auto data = std::make_shared<rt::BitmapData>(1000, 600, false, 0xFF1C2A1A);
    cairo_t* cr = cairo_create(data->surface());
    // Fourteen overlapping discs with their centres from x = 60 to 970. The remainder spreads the
    // heights without a random source: the first three centres lie at 200, 297 and 394.
    for (int i = 0; i < 14; ++i) {
        cairo_set_source_rgba(cr, 0.35, 0.42 + 0.02 * (i % 3), 0.25, 0.5);
        cairo_arc(cr, 60 + i * 70, 300 + ((i * 97) % 200) - 100, 60, 0, 6.2832);
        cairo_fill(cr);
    }
    cairo_destroy(cr);
    data->markDirty();
    auto backdrop = std::make_shared<rt::Bitmap>(data);
    backdrop->setName("backdrop");
    map->addChild(backdrop);
    auto route = std::make_shared<rt::Shape>();
    route->graphics().lineStyle(4, 0xF5D48B);
    route->graphics().moveTo(120, 420);
    route->graphics().lineTo(380, 300);
    route->graphics().lineTo(640, 360);
    route->graphics().lineTo(880, 180);
    map->addChild(route);
    // The campaign map is drawn instead of the scene's picture.
    if (scene.numChildren() > 0) scene.getChildAt(0)->setVisible(false);
    // The picture is hidden but stays child 0, so index 1 puts the map above it and still below
    // the name plate and the title.
    scene.addChildAt(map, 1);
    CampaignManager::instance()->mapView = map;
}

} // namespace

// Meant for one call per scene: the pieces are added without a look at what is already there, so a
// second call would double them. Types without pieces pass through unchanged.
void decorate(const std::string& type, rt::Sprite& scene) {
    if (type == host::scene::OUTER_CITY) outskirts(scene);
    if (type == host::scene::BATTLE) battle(scene);
    if (type == host::scene::CAMPAIGN_MAP || type == host::scene::SINGLE_CAMPAIGN_MAP) campaign(scene);
}

} // namespace parts

VORNA_DEFINE_CLASS(OuterCityMapView, "map.outercity.view.OuterCityMapView") {}
VORNA_DEFINE_CLASS(OuterCityBossInfoView, "map.outercity.view.bossinfo.OuterCityBossInfoView") {}
VORNA_DEFINE_CLASS(OuterCityManager, "map.outercity.manager.OuterCityManager") {
    cls.staticAccessor("instance", [] { return rt::Value(rt::ObjectPtr(OuterCityManager::instance())); })
        .accessor("mapView", &OuterCityManager::mapViewValue)
        .accessor("model", &OuterCityManager::modelValue);
}
VORNA_DEFINE_CLASS(BattleDockView, "battle.view.bottom.BattleDockView") {}
VORNA_DEFINE_CLASS(BossInfoView, "battle.view.ui.top.BossInfoView") {}
VORNA_DEFINE_CLASS(BattleManager, "battle.BattleManager") {
    // Registered as a function, so callers have to call getInstance, while the other managers
    // offer `instance` as a property.
    cls.staticMember("getInstance", rt::Value::function("getInstance", [](rt::Args) {
                         return rt::Value(rt::ObjectPtr(BattleManager::instance()));
                     }))
        .accessor("battleUIView", &BattleManager::battleUIViewValue);
}
VORNA_DEFINE_CLASS(SingleCampaignMapView, "map.campaign.mediator.singlecampaign.SingleCampaignMapView") {}
VORNA_DEFINE_CLASS(CampaignManager, "map.campaign.CampaignManager") {
    cls.staticAccessor("instance", [] { return rt::Value(rt::ObjectPtr(CampaignManager::instance())); })
        .accessor("mapView", &CampaignManager::mapViewValue);
}

} // namespace zeltu

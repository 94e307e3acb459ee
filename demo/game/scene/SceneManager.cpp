/*
 * Keeps one scene of the game on screen inside a holder container. A scene notification goes to
 * switchTo, which has build paint and decorate the scene on its first visit and takes it from the
 * cache later. Cached scenes keep the state they were left in until resize drops them all. setup
 * must come first, since without a living holder nothing is shown.
 */
#include "demo/game/scene/SceneManager.h"

#include "contracts/host_game.h"
#include "demo/game/manager/NotificationManager.h"
#include "demo/game/scene/SceneParts.h"
#include "demo/game/scene/ScenePictures.h"
#include "instance/LayerManager.h"
#include "loading/assets/ArtKit.h"
#include "runtime/display/bitmap.h"
#include "runtime/display/bitmap_data.h"
#include "runtime/display/shape.h"

namespace zeltu {
namespace {

namespace host = contracts::host;

} // namespace

// One scene: its painted picture and a plate with its name.
class GameScene : public rt::Sprite {
    VORNA_OBJECT(GameScene, rt::Sprite)
public:
    GameScene(const std::string& type, int w, int h) {
        setName(type);
        // The bitmap is opaque, and its start colour shows wherever the painter leaves a pixel
        // alone.
        auto data = std::make_shared<rt::BitmapData>(w, h, false, 0xFF0E0805);
        cairo_t* cr = cairo_create(data->surface());
        pictures::drawScene(cr, type, w, h);
        cairo_destroy(cr);
        // Cairo writes straight into the surface, so the bitmap data has to be told that its
        // pixels changed.
        data->markDirty();
        auto picture = std::make_shared<rt::Bitmap>(data);
        picture->setName("picture");
        addChild(picture);

        // The constant counts the 7 units of an end diamond, which are taken off here. With w =
        // 1000 the plate starts at 500 - 120 = 380 and ends at 620, and the diamonds reach 373 and
        // 627.
        const double left = w / 2.0 - (SceneManager::TITLE_PLATE_HALF_WIDTH - 7);
        auto plate = std::make_shared<rt::Shape>();
        plate->setName("titlePlate");
        loading::art::plate(plate->graphics(), left, 14, 240, 36, 14);
        loading::art::diamond(plate->graphics(), left, 32, 7, 7);
        loading::art::diamond(plate->graphics(), left + 240, 32, 7, 7);
        addChild(plate);
        auto title = loading::art::goldText("title", 240, 17);
        title->setX(left);
        title->setY(19);
        title->setText(SceneManager::titleOf(type));
        addChild(title);
    }
};

std::shared_ptr<SceneManager> SceneManager::instance() {
    // The pointer is never deleted, so the manager isn't torn down with the other statics at exit.
    static auto* one = new std::shared_ptr<SceneManager>(std::make_shared<SceneManager>());
    return *one;
}

bool SceneManager::knows(const std::string& type) {
    namespace s = host::scene;
    for (const char* known : {s::CASTLE, s::SPACE, s::OUTER_CITY, s::CAMPAIGN_MAP, s::SINGLE_CAMPAIGN_MAP, s::BATTLE})
        if (type == known) return true;
    return false;
}

std::string SceneManager::titleOf(const std::string& type) {
    namespace s = host::scene;
    if (type == s::CASTLE) return "Kale";
    if (type == s::OUTER_CITY) return "Dış Bölge";
    if (type == s::CAMPAIGN_MAP || type == s::SINGLE_CAMPAIGN_MAP) return "Sefer Haritası";
    if (type == s::BATTLE) return "Savaş Meydanı";
    return "Vorna Şehri";
}

void SceneManager::setup(const std::shared_ptr<rt::DisplayObjectContainer>& holder) {
    holder_ = holder;
    // The listener holds the manager weakly and does nothing once it is gone.
    std::weak_ptr<SceneManager> weak = self<SceneManager>();
    switchListener_.remove();
    switchListener_ = NotificationManager::instance()->addEventListener(host::notify::SWITCH_SCENE, [weak](rt::Event& e) {
        auto self = weak.lock();
        auto* n = dynamic_cast<NotificationEvent*>(&e);
        if (self && n) self->switchTo(n->data.toString());
    });
}

std::shared_ptr<rt::Sprite> SceneManager::build(const std::string& type) {
    // A type seen for the first time gets an empty entry here, which the branch fills. The
    // reference stays valid meanwhile, as a map doesn't move its entries.
    auto& scene = scenes_[type];
    if (!scene) {
        scene = std::make_shared<GameScene>(type, width_, height_);
        parts::decorate(type, *scene);
    }
    return scene;
}

void SceneManager::switchTo(const std::string& type) {
    if (!knows(type) || type == currentType_) return;
    // Leaves before any state changes, so the same switch can be asked for again once there is a
    // holder.
    auto holder = holder_.lock();
    if (!holder) return;
    if (current_) holder->removeChild(current_);
    current_ = build(type);
    currentType_ = type;
    // Index 0 puts the scene beneath whatever else the holder carries. Scene and type are both set
    // before CHANGE goes out, so a listener reads the new ones.
    holder->addChildAt(current_, 0);
    dispatchEvent(std::make_shared<rt::Event>(rt::Event::CHANGE));
    // A battle brings its own interface: the city's bars step aside.
    auto& layers = instance::LayerManager::Instance();
    if (layers.isSetUp())
        if (auto ui = layers.getLayerByType(instance::LayerManager::GAME_UI_LAYER)) ui->setVisible(type != host::scene::BATTLE);
    if (type == host::scene::BATTLE) {
        NotificationManager::instance()->send(host::notify::ENTER_BATTLE_SCENE);
        NotificationManager::instance()->send(host::notify::BATTLE_UI_LOADED);
    }
}

void SceneManager::resize(int width, int height) {
    if (width <= 0 || height <= 0 || (width == width_ && height == height_)) return;
    width_ = width;
    height_ = height;
    // Every cached picture has the old size. current_ still owns the old scene, which is needed to
    // take it off the holder below. With no scene shown yet, the next switch simply paints at the
    // new size.
    scenes_.clear();
    auto holder = holder_.lock();
    if (!holder || !current_) return;
    holder->removeChild(current_);
    current_ = build(currentType_);
    holder->addChildAt(current_, 0);
}

VORNA_DEFINE_CLASS(GameScene, "zeltu.scene.GameScene") {}
VORNA_DEFINE_CLASS(SceneManager, "zeltu.scene.SceneManager") {
    cls.staticAccessor("instance", [] { return rt::Value(rt::ObjectPtr(SceneManager::instance())); })
        .accessor("currentType", &SceneManager::currentType)
        .accessor("currentScene", &SceneManager::currentScene)
        .method("switchTo", &SceneManager::switchTo);
}

} // namespace zeltu

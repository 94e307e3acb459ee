#include "tools/gallery/controls_page.h"

#include "instance/LayerManager.h"
#include "runtime/core/definition_space.h"
#include "runtime/display/tween.h"
#include "tools/gallery/art.h"
#include "toplevel/StageReferance.h"
#include "ui/ComponentFactory.h"

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

namespace gallery {

namespace {

// Throws when the file cannot be opened, so the page is not built from half of its styles.
std::string readSet(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace

ControlsPage buildControlsPage(const std::shared_ptr<rt::Stage>& stage, PageMode mode) {
    // Adopted on both sides of registerArt(), so classes which that call leaves pending are in the
    // definition space before the sets are read.
    rt::DefinitionSpace::shared().adoptPendingClasses();
    registerArt();
    rt::DefinitionSpace::shared().adoptPendingClasses();
    auto& factory = instance::ComponentFactory::Instance();
    factory.setupText(readSet(VORNA_GALLERY_DEMO_SET));
    factory.setupText(readSet(VORNA_GALLERY_CONTROLS_SET));

    stage->setScaleMode("noScale");
    stage->setAlign("TL");
    toplevel::StageReferance::setup(stage);
    auto& layers = instance::LayerManager::Instance();
    layers.setup(*stage);

    auto sky = factory.creat("image.Sky").as<ui::Component>();
    sky->beginChanges();
    sky->setWidth(CONTROLS_PAGE_WIDTH);
    sky->setHeight(CONTROLS_PAGE_HEIGHT);
    sky->commitChanges();
    layers.addToLayer(sky, instance::LayerManager::GAME_BASE_LAYER);

    ControlsPage page;
    page.window = factory.creat("ctl.Window").as<ui::Frame>();
    const char* labels[] = {"Normal", "Over", "Down", "Locked"};
    // Buttons stand at x = 0, 145, 290 and 435. Still mode holds the first three at frames 1 to 3
    // (out, over, down); the fourth is locked in both modes and gets no frame here.
    for (int i = 0; i < 4; ++i) {
        auto button = factory.creat("ctl.Button").as<ui::AbstractTextButton>();
        button->setText(labels[i]);
        button->move(i * 145, 0);
        page.window->addToContent(button);
        if (i == 3)
            button->setLock(true);
        else if (mode == PageMode::Still)
            button->setFrame(i + 1);
        page.buttons.push_back(button);
    }
    page.icon = factory.creat("ctl.Icon").as<ui::Component>();
    page.icon->move(0, 80);
    page.window->addToContent(page.icon);
    auto gem = std::make_shared<rt::Sprite>();
    gem->addChild(factory.creatBitmap("gallery.art.Gem"));
    gem->setX(300);
    gem->setY(80);
    page.window->addToContent(gem);
    rt::Value shineOptions = rt::Value::map();
    shineOptions.mapValue()->set("color", "gold");
    shineOptions.mapValue()->set("width", 30);
    page.shine = std::static_pointer_cast<effect::ShinerAnimation>(
        effect::EffectManager::Instance().creatEffect(effect::EffectTypes::SHINER_ANIMATION, gem, {shineOptions}));
    page.shine->play();
    // Nine steps of 15 carry the band 135 on, from -90 to 45.
    if (mode == PageMode::Still) {
        // A fixed moment of the sweep: the band over the middle of the gem (it starts 90 to
        // the left of the picture's mask area and moves 15 a frame).
        for (int i = 0; i < 9; ++i)
            page.shine->advance();
    }

    layers.addToLayer(page.window, instance::LayerManager::GAME_TOP_LAYER, true, false,
                      instance::LayerManager::BLCAK_BLOCKGOUND);
    // Has to follow addToLayer(), as the fade must already be running to be brought to its end;
    // live mode leaves it to the loop.
    if (mode == PageMode::Still) rt::Tween::killTweensOf(page.window.get(), true); // the fade-in, at its end
    return page;
}

} // namespace gallery

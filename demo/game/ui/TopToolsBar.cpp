/*
 * Runs the top tool bar and builds the windows its buttons open. The constructor makes the buttons
 * from a fixed table, and a click passes the entry's name to open(), which makes the window, fills
 * it, puts it on the dynamic layer and gives it focus. What an entry opened is remembered by weak
 * pointer, and openedBy() consults that record so a second click does nothing while the window is
 * up. The bar itself sits in a static slot that is empty until install() fills it.
 */
#include "demo/game/ui/TopToolsBar.h"

#include "demo/game/ui/GameWindows.h"
#include "demo/game/ui/Pieces.h"
#include "instance/LayerManager.h"
#include "loading/assets/ArtKit.h"
#include "runtime/display/input_events.h"
#include "runtime/display/shape.h"
#include "toplevel/StageReferance.h"

#include <algorithm>
#include <cmath>

namespace zeltu {

// The market: a dimmed screen with its window on top, as its own class.
class PazarWindow : public rt::Sprite {
    VORNA_OBJECT(PazarWindow, rt::Sprite)
};

namespace {

std::shared_ptr<TopToolsBar>& slot() {
    static auto* one = new std::shared_ptr<TopToolsBar>();
    return *one;
}

void addLine(ui::Frame& frame, const std::string& name, const std::string& text, double y, double width = 300) {
    auto line = loading::art::goldText(name, width, 15, rt::TextAlign::Left);
    line->setY(y);
    line->setText(text);
    frame.addToContent(line);
}

// Progress labels as the game writes them: done / total / total.
void fillMounts(ui::Frame& frame) {
    const char* mounts[][2] = {{"Boz Kısrak", "12/100/100"}, {"Kızıl Kurt", "47/80/80"}, {"Gölge Kartal", "3/5"}};
    // Rows start at 0, 34 and 68, which leaves y at 102 and puts the stable's level line at 112.
    double y = 0;
    for (auto& [name, progress] : mounts) {
        addLine(frame, "mountName", name, y, 200);
        auto label = loading::art::goldText("mountProgress", 140, 15, rt::TextAlign::Right);
        label->setX(220);
        label->setY(y);
        label->setText(progress);
        frame.addToContent(label);
        y += 34;
    }
    addLine(frame, "mountLevel", "Ahır seviyesi 4", y + 10);
}

} // namespace

std::shared_ptr<TopToolsBar> TopToolsBar::instance() {
    return slot();
}

void TopToolsBar::install(std::shared_ptr<TopToolsBar> bar) {
    slot() = std::move(bar);
}

TopToolsBar::TopToolsBar() {
    setName("topToolsBar");
    pieces::make("topTools.Back", *this, 0, 0);
    const std::pair<const char*, const char*> entries[] = {
        {"topTools.EventBtn", "event"}, {"topTools.MarketBtn", "market"}, {"topTools.MountsBtn", "mounts"}};
    double x = 10;
    for (auto& [style, entry] : entries) {
        auto button = pieces::make<ui::BaseButton>(style, *this, x, 8);
        // Moves on before the null check, so a missing button leaves a gap and the others keep
        // their places at 10, 114 and 218.
        x += 104;
        if (!button) continue;
        std::string name = entry;
        button->addEventListener(rt::MouseEvent::CLICK, [this, name](rt::Event&) { open(name); });
        buttons_.emplace_back(name, button);
    }
}

std::shared_ptr<ui::BaseButton> TopToolsBar::buttonFor(const std::string& entry) const {
    for (auto& [name, button] : buttons_)
        if (name == entry) return button;
    return nullptr;
}

rt::DisplayObjectPtr TopToolsBar::openedBy(const std::string& entry) const {
    for (auto& [name, shown] : opened_)
        if (name == entry)
            if (auto s = shown.lock(); s && s->parent()) return s;
    return nullptr;
}

// Each window fits the 1000 x 600 design with its close button inside and opens in the
// middle of the game's stage; phones refit them to their screen.
void TopToolsBar::open(const std::string& entry) {
    if (openedBy(entry)) return;
    auto& layers = instance::LayerManager::Instance();
    if (!layers.isSetUp()) return;
    rt::DisplayObjectPtr shown;
    std::shared_ptr<ui::Frame> frame;
    bool centre = true;
    if (entry == "market") {
        frame = windows::make("pazar.Window");
        if (!frame) return;
        auto market = std::make_shared<PazarWindow>();
        market->setName("pazarWindow");
        auto dim = std::make_shared<rt::Shape>();
        dim->graphics().beginFill(0x000000, 0.45);
        // Far larger than the 1000 x 600 design, so it still covers a bigger stage. It starts at
        // the wrapper's origin, which therefore has to stay at the layer's corner.
        dim->graphics().drawRect(0, 0, 4000, 3000);
        dim->graphics().endFill();
        market->addChild(dim);
        addLine(*frame, "marketLine", "Demir kılıç · 120 altın", 0);
        addLine(*frame, "marketLine", "Şifa iksiri · 15 altın", 34);
        // The dim covers everything; only the window inside it is centred.
        frame->setX(std::max(0.0, std::round((toplevel::StageReferance::gameStageWidth() - frame->width()) / 2)));
        frame->setY(std::max(0.0, std::round((toplevel::StageReferance::gameStageHeight() - frame->height()) / 2)));
        market->addChild(frame);
        // The frame gives the answer, but the wrapper is what closes, so the dim goes with it.
        windows::closeOnResponse(frame, market);
        shown = market;
        // Centring the wrapper would go by the size of the dim and shift both it and the frame.
        centre = false;
    } else {
        // Any entry other than market and mounts ends up with the event window.
        frame = windows::make(entry == "mounts" ? "mounts.MountsFrame" : "event.Window");
        if (!frame) return;
        if (entry == "mounts") {
            fillMounts(*frame);
        } else {
            addLine(*frame, "eventLine", "Hasat şenliği: 3 gün kaldı", 0, 500);
            addLine(*frame, "eventLine", "Her gün giriş yap, sandık kazan.", 34, 500);
        }
        windows::closeOnResponse(frame, frame);
        shown = frame;
    }
    layers.addToLayer(shown, instance::LayerManager::GAME_DYNAMIC_LAYER, centre);
    // The frame and not shown, which for the market is only the wrapper round it.
    windows::takeFocus(frame);
    // Drops the entry's old record first, so the list holds at most one per entry however often
    // windows are reopened.
    opened_.erase(std::remove_if(opened_.begin(), opened_.end(), [&](auto& o) { return o.first == entry; }),
                  opened_.end());
    opened_.emplace_back(entry, shown);
}

VORNA_DEFINE_CLASS(TopToolsBar, "ui.toptoolbar.TopToolsBar") {
    cls.staticAccessor("instance", [] { return rt::Value(rt::ObjectPtr(TopToolsBar::instance())); });
}
VORNA_DEFINE_CLASS(PazarWindow, "PazarWindow") {}

} // namespace zeltu

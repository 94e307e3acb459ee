#include "demo/game/ui/CityHud.h"

#include "contracts/host_game.h"
#include "demo/game/lunch/StartupResourcesLoader.h"
#include "demo/game/manager/NotificationManager.h"
#include "demo/game/scene/SceneManager.h"
#include "demo/game/service/SocketManager.h"
#include "demo/game/ui/CityBars.h"
#include "demo/game/ui/TopToolsBar.h"
#include "instance/LayerManager.h"
#include "runtime/util/trace.h"
#include "toplevel/StageReferance.h"

#include "runtime/display/input_events.h"
#include "runtime/display/stage.h"
#include "runtime/loop/event_loop.h"
#include "runtime/text/text_field.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <vector>

namespace zeltu::hud {
namespace {

bool builtOnce = false;
rt::ListenerHandle resizeListener;

// Corners and edges of the logical stage, which is wider than 1000 on wide screens.
void layout() {
    const int W = toplevel::StageReferance::gameStageWidth(), H = toplevel::StageReferance::gameStageHeight();
    SceneManager::instance()->resize(W, H);
    auto at = [](const auto& bar, double x, double y) {
        if (!bar) return;
        bar->setX(x);
        bar->setY(y);
    };
    at(QueueBar::instance(), 6, 6);
    at(SmallMapBar::instance(), W - 176, 6);
    at(TaskTraceBar::instance(), W - 206, 188);
    at(ChatBar::instance(), 6, H - 202);
    at(MainToolBar::instance(), W - 596, H - 60);
    // The scene's name plate holds the top centre; where the top tool bar would run into
    // it (the 1000 wide desktop stage), the bar stands on the main tool bar's left end,
    // clear of the space map button at its right end.
    const double plateRight = W / 2.0 + SceneManager::TITLE_PLATE_HALF_WIDTH;
    if (W - 516 >= plateRight + 8) at(TopToolsBar::instance(), W - 516, 6);
    else at(TopToolsBar::instance(), W - 596, H - 116);
}

// Creates a bar, puts it on the interface layer and only then installs it, so Bar::instance() does
// not yet return the new bar while its constructor runs.
template <typename Bar> std::shared_ptr<Bar> place() {
    auto bar = std::make_shared<Bar>();
    instance::LayerManager::Instance().addToLayer(bar, instance::LayerManager::GAME_UI_LAYER);
    Bar::install(bar);
    return bar;
}

std::string statusLine() {
    auto sockets = SocketManager::instance();
    std::string text = sockets->statusText();
    if (sockets->state() == SocketManager::State::Connected && !sockets->serverName().empty())
        text += " · " + sockets->serverName();
    // Replaces the whole text while connecting; the server name is added just for a connected
    // socket that has one.
    if (sockets->state() == SocketManager::State::Connecting) text = "bağlanıyor…";
    return text;
}

// Where a window the top tool bar opened ended up, and the texts it shows, for the log.
void reportWindow(const std::string& entry) {
    auto bar = TopToolsBar::instance();
    auto shown = bar ? bar->openedBy(entry) : nullptr;
    rt::Stage* stage = toplevel::StageReferance::stage();
    if (!shown || !stage) return rt::trace("tour", entry + " window not open");
    // For the market the last child is measured in place of the window itself, provided there are
    // at least two children: with three, the one at index 2.
    if (entry == "market" && shown->isContainer()) {
        auto& market = static_cast<rt::DisplayObjectContainer&>(*shown);
        if (market.numChildren() > 1) shown = market.getChildAt(market.numChildren() - 1);
    }
    const rt::RectF r = shown->getBounds(stage);
    std::ostringstream line;
    line << entry << " window at " << r.x << "," << r.y << " size " << r.width << "x" << r.height;
    if (entry == "mounts") {
        line << " labels";
        std::vector<const rt::DisplayObjectContainer*> open{static_cast<const rt::DisplayObjectContainer*>(shown.get())};
        // Walks the tree with an explicit stack. A hidden child is skipped together with
        // everything below it, so just the progress labels on visible branches are logged.
        while (!open.empty()) {
            const auto* c = open.back();
            open.pop_back();
            for (const auto& child : c->children()) {
                if (!child->visible()) continue;
                if (auto* text = dynamic_cast<const rt::TextField*>(child.get())) {
                    if (text->name() == "mountProgress" || text->name() == "vuskMountProgress")
                        line << " [" << text->text() << "]";
                } else if (child->isContainer()) {
                    open.push_back(static_cast<const rt::DisplayObjectContainer*>(child.get()));
                }
            }
        }
    }
    rt::trace("tour", line.str());
}

// A stop of the tour that is a window: a click on its top tool bar button, as a player's.
bool clickTopTool(const std::string& stop) {
    const std::pair<const char*, const char*> windows[] = {
        {"EVENT_WINDOW", "event"}, {"MARKET_WINDOW", "market"}, {"MOUNTS_FRAME", "mounts"}};
    for (auto& [name, entry] : windows) {
        // The return value says whether the stop names a window, not whether it opened: a missing
        // bar or button still gives true, which keeps startTour() from trying the name as a scene.
        if (stop != name) continue;
        auto bar = TopToolsBar::instance();
        auto button = bar ? bar->buttonFor(entry) : nullptr;
        if (!button) return true;
        button->dispatchEvent(std::make_shared<rt::MouseEvent>(rt::MouseEvent::CLICK));
        // After the phone's window fit has run its course.
        rt::EventLoop::instance().callLater(4500, [e = std::string(entry)] { reportWindow(e); });
        return true;
    }
    return false;
}

// A demo tour for headless runs: VORNA_DEMO_TOUR="OUTER_CITY_SCENE,BATTLE_SCENE,..." switches
// to each scene in turn, one every VORNA_DEMO_TOUR_SECONDS (default 4), as the tool bar would.
// EVENT_WINDOW, MARKET_WINDOW and MOUNTS_FRAME stops open those windows from the top tool bar.
void startTour() {
    const char* tour = std::getenv("VORNA_DEMO_TOUR");
    if (!tour || !*tour) return;
    const char* every = std::getenv("VORNA_DEMO_TOUR_SECONDS");
    // An unset variable gives 4 seconds. Text that is not a number parses as 0 and is raised to
    // the 0.5 minimum.
    const double seconds = every ? std::max(0.5, std::atof(every)) : 4;
    std::vector<std::string> stops;
    std::stringstream in(tour);
    // Keeps known scene types and names with an underscore, which lets the window stops through.
    // An unknown name with an underscore is kept as well: it does nothing but still uses up its
    // turn.
    for (std::string stop; std::getline(in, stop, ',');)
        if (SceneManager::knows(stop) || stop.find('_') != std::string::npos) stops.push_back(stop);
    // The timers are all set now, not chained: with the default interval the stops fire after 4, 8
    // and 12 seconds, and so on.
    for (size_t i = 0; i < stops.size(); ++i)
        rt::EventLoop::instance().callLater(seconds * 1000 * double(i + 1), [type = stops[i]] {
            if (clickTopTool(type) || !SceneManager::knows(type)) return;
            NotificationManager::instance()->send(contracts::host::notify::SWITCH_SCENE, rt::Value(type));
        });
}

} // namespace

bool built() {
    return builtOnce;
}

bool build() {
    if (builtOnce) return true;
    auto& layers = instance::LayerManager::Instance();
    if (!layers.isSetUp()) {
        rt::Stage* stage = toplevel::StageReferance::stage();
        if (!stage) return false;
        layers.setup(*stage);
    }
    builtOnce = true;
    auto holder = std::make_shared<rt::Sprite>();
    holder->setName("sceneHolder");
    layers.addToLayer(holder, instance::LayerManager::GAME_BASE_LAYER);
    auto scenes = SceneManager::instance();
    scenes->setup(holder);

    place<QueueBar>();
    auto map = place<SmallMapBar>();
    place<TaskTraceBar>();
    auto chat = place<ChatBar>();
    place<MainToolBar>();
    place<TopToolsBar>();
    layout();
    resizeListener = toplevel::StageReferance::addEventListener(rt::Event::RESIZE, [](rt::Event&) { layout(); });

    if (auto account = StartupResourcesLoader::instance()->account()) {
        std::string nick = account->get("nickName").toString();
        if (nick.empty() || nick == "undefined") nick = account->get("user").toString();
        if (!nick.empty() && nick != "undefined") chat->setSpeaker(nick);
    }
    std::weak_ptr<SmallMapBar> weakMap = map;
    scenes->addEventListener(rt::Event::CHANGE, [weakMap](rt::Event&) {
        if (auto m = weakMap.lock()) m->setSceneName(SceneManager::titleOf(SceneManager::instance()->currentType()));
    });
    SocketManager::instance()->addEventListener(rt::Event::CHANGE, [weakMap](rt::Event&) {
        if (auto m = weakMap.lock()) m->setStatus(statusLine());
    });
    map->setStatus(statusLine());
    // The first scene is announced like every later one, so whoever follows the scenes
    // (the phone fits among them) sees the city come up.
    NotificationManager::instance()->send(contracts::host::notify::SWITCH_SCENE, rt::Value(contracts::host::scene::SPACE));
    startTour();
    return true;
}

} // namespace zeltu::hud

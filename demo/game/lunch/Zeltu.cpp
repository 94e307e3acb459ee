/*
 * Launches the game from a configuration element and an account record. The configuration is
 * parsed first because the server address and port are read from it. The listener that builds the
 * HUD goes in before the loads start, so the end of the core set-up can't pass unheard. lunchValue
 * is the same entry for callers that pass runtime values.
 */
#include "demo/game/lunch/Zeltu.h"

#include "demo/game/lunch/ConfigParaser.h"
#include "demo/game/lunch/StartupResourcesLoader.h"
#include "demo/game/service/SocketManager.h"
#include "demo/game/ui/CityHud.h"
#include "runtime/core/error.h"
#include "runtime/loop/event_loop.h"
#include "runtime/platform/runtime_facts.h"

#include <cstdio>
#include <memory>

namespace zeltu {
namespace {

// Gives an empty string for a missing or null entry, so an account without "userId" still reaches
// the connect call.
std::string text(const rt::MapPtr& account, const char* key) {
    rt::Value v = account->get(key);
    return v.isNullish() ? std::string() : v.toString();
}

} // namespace

Zeltu::Zeltu() = default;

void Zeltu::lunch(rt::XmlPtr config, rt::MapPtr account) {
    if (!config) throw rt::ArgumentError("lunch needs the configuration's config element", 2007);
    if (!account) throw rt::ArgumentError("lunch needs the account record", 2007);
    if (!ConfigParaser::isInit) ConfigParaser::paras(config);
    auto startup = StartupResourcesLoader::instance();
    const double startedAt = rt::EventLoop::instance().now();
    // Drops the listener of an earlier call, so a second lunch doesn't build the HUD twice on one
    // event.
    setUp_.remove();
    setUp_ = startup->addEventListener(StartupResourcesLoader::CORE_SETUP_LOAD_COMPLETE, [startedAt](rt::Event&) {
        const bool debugger = rt::RuntimeFacts::instance().isDebugger();
        if (debugger)
            std::fprintf(stderr, "zeltu: coreSetupLoadComplete after %.0f ms\n",
                         rt::EventLoop::instance().now() - startedAt);
        hud::build();
        // The start-up benchmark ends at the frame that first shows the city.
        if (debugger) {
            auto& loop = rt::EventLoop::instance();
            // The callback has to know its own id to remove itself, but the id exists only once
            // addFrameCallback has returned. The shared holder is filled afterwards and read on
            // the frame.
            auto id = std::make_shared<uint64_t>(0);
            *id = loop.addFrameCallback([id] {
                std::fprintf(stderr, "zeltu: first city frame\n");
                rt::EventLoop::instance().removeFrameCallback(*id);
            });
        }
    });
    SocketManager::instance()->connectTo(ConfigParaser::serverAddress, ConfigParaser::serverPort,
                                         text(account, "userId"), text(account, "key"));
    startup->start(account, config, false);
}

rt::Value Zeltu::lunchValue(rt::Args args) {
    // An argument that is left out becomes null, which lunch answers with an ArgumentError.
    lunch(args.size() > 0 ? args[0].xml() : nullptr, args.size() > 1 ? args[1].mapValue() : nullptr);
    return {};
}

VORNA_DEFINE_CLASS(Zeltu, "zeltu.lunch.Zeltu") {
    cls.constructor<>().methodWithArgs("lunch", &Zeltu::lunchValue);
}

} // namespace zeltu

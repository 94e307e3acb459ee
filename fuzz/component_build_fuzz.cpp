// Components built from a fuzzed component set, as the interface package's sets are
// used: every style, custom display and bitmap of the set is made through the factory,
// so that property texts (copyPorpertiesByXML), layout rectangles (InnerRectangle,
// OuterRectPos), filters and bitmap sizes are all read from the input, then laid out,
// drawn and disposed. Failures are fine; crashes, undefined behaviour and hangs are not.
#include "game-loader/Framework.h"
#include "ui/ComponentGroupManager.h"
#include "ui/ComponentFactory.h"
#include "runtime/backend/headless/headless_stage.h"
#include "runtime/core/definition_space.h"
#include "runtime/core/error.h"
#include "runtime/display/display_object.h"
#include "runtime/loop/event_loop.h"
#include "toplevel/StageReferance.h"
#include "ui/ComponentFactory.h"
#include "utils/Disposeable.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static std::unique_ptr<rt::HeadlessStage> screen = [] {
        rt::DefinitionSpace::shared().adoptPendingClasses();
        auto s = std::make_unique<rt::HeadlessStage>(1000, 600);
        toplevel::StageReferance::setup(s->stagePtr());
        return s;
    }();
    gameloader::Framework::current().componentGroups.reset();
    gameloader::Framework::current().componentFactory.reset();
    auto& factory = instance::ComponentFactory::Instance();
    try {
        factory.setupText(std::string_view(reinterpret_cast<const char*>(data), size));
    } catch (const rt::Error&) {
        return 0; // no XML: nothing changed
    }

    std::vector<std::string> names;
    for (const auto& [setName, table] : factory.model().loadedComponentSet())
        for (const auto& [key, element] : table)
            if (names.size() < 64) names.push_back(key);
    for (const std::string& name : names) {
        try {
            rt::Value made = factory.creat(name);
            if (auto d = made.as<rt::DisplayObject>()) {
                screen->stage().addChild(d);
                (void)d->getBounds(&screen->stage());
                screen->render();
                screen->stage().removeChild(d);
            }
            if (auto disposable = std::dynamic_pointer_cast<ui::Disposeable>(made.object())) disposable->dispose();
        } catch (const std::exception&) {
        }
    }
    rt::EventLoop::instance().runOnce(0);
    gameloader::Framework::current().componentGroups.reset();
    gameloader::Framework::current().componentFactory.reset();
    return 0;
}

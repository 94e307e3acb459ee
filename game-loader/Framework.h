#pragma once
// The loader module's process state, owned by one object: the load queue, the local file
// store, the component factory and its groups, the layers, the tips, the effects, the
// stage reference, the component settings, the text managers and the launch's own state.
// It is a service of the current runtime (made on first use, gone when the runtime drops
// its modules), so a run ends them in the order below and each test starts from nothing.
//
// The singletons' Instance()/instance() accessors forward here. Classes whose state is
// static members (read by name through reflection) keep them; the framework forgets them
// when it goes.
#include <memory>

namespace effect {
class EffectManager;
}
namespace instance {
class ComponentFactory;
class ComponentGroupManager;
class LayerManager;
} // namespace instance
namespace loader {
class LoaderManagerII;
}
namespace manager {
class AgentFilterManager;
class DeficiencyLanguage;
class DesktopManager;
} // namespace manager
namespace ui {
class ShowTipManager;
}

namespace gameloader {

class Framework {
public:
    // The current runtime's.
    static Framework& current();
    // Ends the current runtime's framework now (in the order below); the next use makes a
    // fresh one. A runtime ends its own when it drops its modules.
    static void end();

    Framework();
    ~Framework();
    Framework(const Framework&) = delete;
    Framework& operator=(const Framework&) = delete;

private:
    struct Ending {
        ~Ending();
    } ending_; // first, so it goes last

public:
    // Made on first use, destroyed in the reverse of this order: what shows on the stage
    // (tips, effects, layers) before the factory that made it, before the load queue and the
    // store it feeds, the text managers, and last the stage reference and the settings.
    std::shared_ptr<loader::LoaderManagerII> loadQueue;
    std::shared_ptr<manager::DeficiencyLanguage> deficiencyLanguage;
    std::shared_ptr<manager::AgentFilterManager> agentFilter;
    std::shared_ptr<instance::ComponentFactory> componentFactory;
    std::unique_ptr<instance::ComponentGroupManager> componentGroups;
    std::shared_ptr<instance::LayerManager> layers;
    std::unique_ptr<effect::EffectManager> effects;
    std::unique_ptr<ui::ShowTipManager> tips;
    std::shared_ptr<manager::DesktopManager> desktop;
};

} // namespace gameloader

#include "game-loader/Framework.h"

#include "effect/Effects.h"
#include "game-loader/LoginPreload.h"
#include "instance/LayerManager.h"
#include "loader/LoaderManagerII.h"
#include "loader/LoaderSavingManager.h"
#include "manager/AgentFilterManager.h"
#include "manager/DeficiencyLanguage.h"
#include "manager/DesktopManager.h"
#include "manager/FilterWordManager.h"
#include "manager/LanguageMgr.h"
#include "manager/NamesLibManager.h"
#include "toplevel/StageReferance.h"
#include "ui/ComponentFactory.h"
#include "ui/ComponentGroupManager.h"
#include "ui/ComponentSetting.h"
#include "ui/tip/ShowTipManager.h"
#include "utils/ClassUtils.h"

#include "runtime/platform/runtime.h"

namespace gameloader {

namespace {
// A type of this copy of the module only: a second copy loaded into the same runtime
// (tests load the module from bytes beside the linked one) gets a framework of its own.
struct Owner : rt::RuntimeService {
    Framework framework;
};
// The framework being torn down: what its parts reach while they go is still it, not a new one.
Framework* endingFramework = nullptr;
} // namespace

Framework& Framework::current() {
    if (endingFramework) return *endingFramework;
    return rt::Runtime::current().service<Owner>(rt::Runtime::Tier::Modules).framework;
}

void Framework::end() {
    rt::Runtime::current().dropService<Owner>();
}

Framework::Framework() = default;

Framework::~Framework() {
    endingFramework = this;
    // What is on the stage goes before what made it.
    tips.reset();
    effects.reset();
    layers.reset();
    componentGroups.reset();
    componentFactory.reset();
    desktop.reset();
    LoginPreload::releaseState();
    // The queue's loads end before the store they would fill.
    loadQueue.reset();
    loader::LoaderSavingManager::releaseState();
    agentFilter.reset();
    deficiencyLanguage.reset();
    manager::AgentFilterManager::releaseState();
    manager::LanguageMgr::releaseState();
    manager::FilterWordManager::releaseState();
    manager::NamesLibManager::releaseState();
    toplevel::StageReferance::releaseState();
    ui::ComponentSetting::releaseState();
}

Framework::Ending::~Ending() {
    // The last member to go: parts made again while the others went are gone now too.
    endingFramework = nullptr;
}

} // namespace gameloader

using gameloader::Framework;

// The accessors of the framework's singletons, and the hooks by which classes with static
// state put it in the framework's care.

void loader::LoaderSavingManager::joinFramework() {
    Framework::current();
}

void manager::LanguageMgr::joinFramework() {
    Framework::current();
}

void manager::FilterWordManager::joinFramework() {
    Framework::current();
}

void manager::NamesLibManager::joinFramework() {
    Framework::current();
}

void toplevel::StageReferance::joinFramework() {
    Framework::current();
}

loader::LoaderManagerII& loader::LoaderManagerII::instance() {
    return *instancePtr();
}

std::shared_ptr<loader::LoaderManagerII> loader::LoaderManagerII::instancePtr() {
    auto& f = Framework::current();
    if (!f.loadQueue) f.loadQueue = std::make_shared<LoaderManagerII>();
    return f.loadQueue;
}

instance::ComponentFactory& instance::ComponentFactory::Instance() {
    return *InstancePtr();
}

std::shared_ptr<instance::ComponentFactory> instance::ComponentFactory::InstancePtr() {
    auto& f = Framework::current();
    if (!f.componentFactory) {
        f.componentFactory = std::make_shared<ComponentFactory>();
        // Class names are looked up in the space the factory runs in.
        utils::ClassUtils::setUiSourceDomain(rt::DefinitionSpace::sharedPtr());
    }
    return f.componentFactory;
}

instance::ComponentGroupManager& instance::ComponentGroupManager::Instance() {
    auto& f = Framework::current();
    if (!f.componentGroups) f.componentGroups = std::make_unique<ComponentGroupManager>();
    return *f.componentGroups;
}

instance::LayerManager& instance::LayerManager::Instance() {
    return *InstancePtr();
}

std::shared_ptr<instance::LayerManager> instance::LayerManager::InstancePtr() {
    auto& f = Framework::current();
    if (!f.layers) f.layers = std::make_shared<LayerManager>();
    return f.layers;
}

effect::EffectManager& effect::EffectManager::Instance() {
    auto& f = Framework::current();
    if (!f.effects) f.effects = std::make_unique<EffectManager>();
    return *f.effects;
}

ui::ShowTipManager& ui::ShowTipManager::Instance() {
    auto& f = Framework::current();
    if (!f.tips) f.tips.reset(new ShowTipManager());
    return *f.tips;
}

manager::AgentFilterManager& manager::AgentFilterManager::Instance() {
    return *instancePtr();
}

std::shared_ptr<manager::AgentFilterManager> manager::AgentFilterManager::instancePtr() {
    auto& f = Framework::current();
    if (!f.agentFilter) f.agentFilter = std::make_shared<AgentFilterManager>();
    return f.agentFilter;
}

manager::DeficiencyLanguage& manager::DeficiencyLanguage::instance() {
    return *instancePtr();
}

std::shared_ptr<manager::DeficiencyLanguage> manager::DeficiencyLanguage::instancePtr() {
    auto& f = Framework::current();
    if (!f.deficiencyLanguage) f.deficiencyLanguage = std::make_shared<DeficiencyLanguage>();
    return f.deficiencyLanguage;
}

manager::DesktopManager& manager::DesktopManager::Instance() {
    return *InstancePtr();
}

std::shared_ptr<manager::DesktopManager> manager::DesktopManager::InstancePtr() {
    auto& f = Framework::current();
    if (!f.desktop) f.desktop = std::make_shared<DesktopManager>();
    return f.desktop;
}

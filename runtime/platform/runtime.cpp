#include "runtime/platform/runtime.h"

#include "runtime/store/key_value_store.h"
#include "runtime/util/no_destroy.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <stdexcept>
#include <string>

namespace rt {

namespace {
// The live runtimes, the current one last; empty until `main` (or a test) makes one.
// Trivially destructible, and the vector's storage is never given back.
std::vector<Runtime*>& live() {
    static NoDestroy<std::vector<Runtime*>> runtimes;
    return *runtimes;
}
bool buildingFallback = false;
} // namespace

Runtime::Runtime()
    : errorRoot_(new ErrorScope("application", nullptr)), definitions_(DefinitionSpace::createApplicationSpace()) {
    live().push_back(this);
}

Runtime::~Runtime() {
    shutdown();
    // The services go first: a service may still reach the runtime as it is torn down.
    services_.clear();
    // Out of the list wherever it is: one that ends out of order leaves the others linked.
    std::erase(live(), this);
}

Runtime& Runtime::current() {
    if (!live().empty()) return *live().back();
    // Built once and never destroyed, so a static that reaches the runtime from its own
    // destructor at exit still finds it.
    if (buildingFallback) throw std::logic_error("the runtime was reached while it was being built");
    buildingFallback = true;
    static NoDestroy<Runtime> fallback;
    buildingFallback = false;
    return *fallback;
}

void Runtime::adopt(std::type_index type, Tier tier, std::unique_ptr<RuntimeService> service) {
    // One asked for after the shutdown (by a destructor at exit) goes with the object.
    services_.push_back(Owned{type, tier, std::move(service)});
}

RuntimeService* Runtime::find(std::type_index type) const {
    for (const Owned& o : services_)
        if (o.type == type) return o.service.get();
    return nullptr;
}

void Runtime::drop(std::type_index type) {
    auto it = std::find_if(services_.begin(), services_.end(), [&](const Owned& o) { return o.type == type; });
    if (it == services_.end()) return;
    // Out of the list before it is destroyed: its destructor may look for other services.
    std::unique_ptr<RuntimeService> doomed = std::move(it->service);
    services_.erase(it);
}

void Runtime::dropTier(Tier tier) {
    // The latest first: a service made later may stand on an earlier one.
    while (true) {
        auto it = std::find_if(services_.rbegin(), services_.rend(), [&](const Owned& o) { return o.tier == tier; });
        if (it == services_.rend()) return;
        std::unique_ptr<RuntimeService> doomed = std::move(it->service);
        services_.erase(std::next(it).base());
    }
}

std::vector<Runtime::Step> Runtime::shutdownSteps() {
    return {
        {"flushing the key/value stores", [] { KeyValueStore::flushAll(); }},
        {"stopping the backends",
         [this] {
             dropTier(Tier::Backends);
             platform_.installHeadless();
         }},
        {"dropping the modules",
         [this] {
             dropTier(Tier::Modules);
             definitions_ = DefinitionSpace::createChild(nullptr);
             trust_.clear();
         }},
        {"closing the event loop",
         [this] {
             shutDown_ = true;
             if (!loop_.close())
                 throw std::runtime_error("I/O sources are still registered: " + loop_.ioSourceNames());
         }},
    };
}

void Runtime::shutdown() {
    if (shutDown_) return;
    for (Step& step : shutdownSteps()) {
        try {
            step.work();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "vorna: runtime: %s failed: %s\n", step.name, e.what());
        }
    }
    shutDown_ = true;
}

// The accessors of the runtime's parts forward to the current runtime.
EventLoop& EventLoop::instance() {
    return Runtime::current().loop();
}

AppDirectories& AppDirectories::instance() {
    return Runtime::current().directories();
}

Platform& Platform::instance() {
    return Runtime::current().platform();
}

RuntimeFacts& RuntimeFacts::instance() {
    return Runtime::current().platform().facts();
}

ModuleTrust& ModuleTrust::instance() {
    return Runtime::current().trust();
}

std::shared_ptr<ErrorScope> ErrorScope::root() {
    return Runtime::current().errorRoot();
}

DefinitionSpace& DefinitionSpace::shared() {
    return Runtime::current().definitions();
}

std::shared_ptr<DefinitionSpace> DefinitionSpace::sharedPtr() {
    return Runtime::current().definitionsPtr();
}

} // namespace rt

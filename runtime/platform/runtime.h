#pragma once
// The owner of the process's state. `main` makes one first and it goes last; a test
// makes one of its own for each case (TestRuntime). Everything reached through an
// `instance()` accessor of the runtime (the loop, the platform and its backends, module
// trust, the application directories, the shared definition space) lives here, so it is
// built and torn down in one known order instead of whenever its static happens to go.
//
//   int main() {
//       rt::Runtime runtime;          // current from here on
//       ...
//       runtime.shutdown();           // stores, backends, modules, loop
//   }
//
// Other process-lifetime objects follow one rule (runtime/README.md): owned here (as a
// service) or deliberately never destroyed (rt::NoDestroy).
#include "runtime/core/definition_space.h"
#include "runtime/io/files.h"
#include "runtime/loop/event_loop.h"
#include "runtime/modules/module_trust.h"
#include "runtime/platform/platform.h"

#include <functional>
#include <memory>
#include <typeindex>
#include <utility>
#include <vector>

namespace rt {

// Something a runtime owns for its life: a backend's state, an engine on the loop, a
// module's framework. Built on first use, destroyed with its tier.
class RuntimeService {
public:
    virtual ~RuntimeService() = default;
};

class Runtime {
public:
    // When a service goes: backends (windows, engines on the loop) before modules' state.
    enum class Tier { Backends, Modules };

    // Becomes the current runtime until it is destroyed (the one before comes back then).
    Runtime();
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    // The innermost live runtime. Code that runs without one (a tool, a benchmark, a
    // static set up before `main`) gets the process's fallback, which is never destroyed.
    static Runtime& current();

    // Declared in the order they are built; the loop first, so it is destroyed last.
    EventLoop& loop() { return loop_; }
    AppDirectories& directories() { return directories_; }
    Platform& platform() { return platform_; }
    ModuleTrust& trust() { return trust_; }
    DefinitionSpace& definitions() { return *definitions_; }
    // The application's uncaught-error scope, parent of every module's.
    const std::shared_ptr<ErrorScope>& errorRoot() const { return errorRoot_; }
    const std::shared_ptr<DefinitionSpace>& definitionsPtr() const { return definitions_; }

    // The service of type T, built on first use.
    template <class T>
    T& service(Tier tier = Tier::Backends) {
        if (auto* s = findService<T>()) return *s;
        auto owned = std::make_unique<T>();
        T& made = *owned;
        adopt(typeid(T), tier, std::move(owned));
        return made;
    }
    template <class T>
    T* findService() const {
        return static_cast<T*>(find(typeid(T)));
    }
    // Destroys the service now (a backend uninstalled before the end of the run).
    template <class T>
    void dropService() {
        drop(typeid(T));
    }

    // The way out, one named step each, in this order: the key/value stores are written,
    // the backends and engines go, the modules' state and definitions go, the loop closes.
    // A loop that still has I/O sources registered refuses to close: that step throws.
    struct Step {
        const char* name;
        std::function<void()> work;
    };
    std::vector<Step> shutdownSteps();
    // Runs every step (what a step throws goes to stderr). Also done by the destructor.
    void shutdown();
    bool shutDown() const { return shutDown_; }

private:
    struct Owned {
        std::type_index type;
        Tier tier;
        std::unique_ptr<RuntimeService> service;
    };
    void adopt(std::type_index type, Tier tier, std::unique_ptr<RuntimeService> service);
    RuntimeService* find(std::type_index type) const;
    void drop(std::type_index type);
    void dropTier(Tier tier);

    EventLoop loop_;
    std::shared_ptr<ErrorScope> errorRoot_;
    AppDirectories directories_;
    std::shared_ptr<DefinitionSpace> definitions_;
    ModuleTrust trust_;
    Platform platform_;
    std::vector<Owned> services_;
    bool shutDown_ = false;
};

} // namespace rt

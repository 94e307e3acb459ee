#pragma once
// Uncaught errors. Each module host has a scope below the application root; an
// error escaping code of a module travels from that module's scope up to the
// root, and every listener on the way is called once per error.
#include "runtime/events/event.h"

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace rt {

class ErrorScope : public std::enable_shared_from_this<ErrorScope> {
public:
    using Listener = std::function<void(UncaughtErrorEvent&)>;

    static std::shared_ptr<ErrorScope> root();
    static std::shared_ptr<ErrorScope> create(std::string name, std::shared_ptr<ErrorScope> parent);
    // The scope of the code running now: the root unless module code is running.
    static std::shared_ptr<ErrorScope> current();

    const std::string& name() const { return name_; }
    std::shared_ptr<ErrorScope> parent() const { return parent_; }

    // Listeners with the same non-null key count as one listener, whichever scopes
    // of a path they subscribed to. Returns an id for removal.
    uint64_t addListener(Listener listener, const void* key = nullptr);
    void removeListener(uint64_t id);
    bool hasListeners() const { return !listeners_.empty(); }

    // Delivers an error that escaped every handler of this scope's code.
    // `notification`: the text of an unheard error notification (see UncaughtErrorEvent).
    void raise(std::shared_ptr<const Error> error, std::string notification = {});

    // Makes a scope current while code of its module runs.
    class Enter {
    public:
        explicit Enter(std::shared_ptr<ErrorScope> scope);
        ~Enter();
        Enter(const Enter&) = delete;
        Enter& operator=(const Enter&) = delete;

    private:
        std::shared_ptr<ErrorScope> previous_;
    };

private:
    friend class Runtime;
    ErrorScope(std::string name, std::shared_ptr<ErrorScope> parent)
        : name_(std::move(name)), parent_(std::move(parent)) {}
    struct Entry {
        uint64_t id;
        const void* key;
        Listener fn;
    };
    std::string name_;
    std::shared_ptr<ErrorScope> parent_;
    std::vector<Entry> listeners_;
};

// Turns any escaping exception into an rt::Error.
std::shared_ptr<const Error> toError(std::exception_ptr e);

// Runs code that belongs to `scope` (or the current scope); whatever escapes it
// becomes an uncaught error of that scope. Returns false when something escaped.
template <typename F> bool runGuarded(const std::shared_ptr<ErrorScope>& scope, F&& f) {
    ErrorScope::Enter enter(scope ? scope : ErrorScope::current());
    try {
        f();
        return true;
    } catch (...) {
        ErrorScope::current()->raise(toError(std::current_exception()));
        return false;
    }
}

} // namespace rt

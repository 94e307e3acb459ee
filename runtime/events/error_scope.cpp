/*
 * Keeps track of whose code is running and delivers the errors that escape it. Enter swaps a
 * process-wide current scope and its destructor puts the old one back, so scopes must end in the
 * reverse order of their start. raise() first collects listeners from the raising scope upwards
 * through its parents, then calls them all with one shared event. toError() turns a caught
 * exception into the form raise() takes.
 */
#include "runtime/events/error_scope.h"

#include <cstdio>
#include <unordered_set>

namespace rt {

namespace {
std::shared_ptr<ErrorScope>& currentSlot() {
    static std::shared_ptr<ErrorScope> slot;
    return slot;
}
uint64_t nextListenerId = 1;
} // namespace

std::shared_ptr<ErrorScope> ErrorScope::create(std::string name, std::shared_ptr<ErrorScope> parent) {
    return std::shared_ptr<ErrorScope>(new ErrorScope(std::move(name), parent ? std::move(parent) : root()));
}

std::shared_ptr<ErrorScope> ErrorScope::current() {
    auto& slot = currentSlot();
    return slot ? slot : root();
}

ErrorScope::Enter::Enter(std::shared_ptr<ErrorScope> scope) : previous_(currentSlot()) {
    // previous_ was copied in the initialiser list, before this assignment. A null scope empties
    // the slot, and current() then answers with the root.
    currentSlot() = std::move(scope);
}

ErrorScope::Enter::~Enter() {
    currentSlot() = std::move(previous_);
}

uint64_t ErrorScope::addListener(Listener listener, const void* key) {
    uint64_t id = nextListenerId++;
    listeners_.push_back(Entry{id, key, std::move(listener)});
    return id;
}

void ErrorScope::removeListener(uint64_t id) {
    std::erase_if(listeners_, [id](const Entry& e) { return e.id == id; });
}

void ErrorScope::raise(std::shared_ptr<const Error> error, std::string notification) {
    // The path is taken first, so listeners added while it runs wait for the next error.
    std::vector<Listener> calls;
    std::unordered_set<const void*> keys;
    std::unordered_set<uint64_t> ids;
    for (ErrorScope* s = this; s; s = s->parent_.get())
        for (auto& e : s->listeners_) {
            // The walk starts at the raising scope, so the nearest entry with a given key wins:
            // key K in both a child and the root gives one call, the child's.
            if (e.key ? !keys.insert(e.key).second : !ids.insert(e.id).second) continue;
            calls.push_back(e.fn);
        }
    if (calls.empty()) {
        std::fprintf(stderr, "uncaught error: %s\n", error->toString().c_str());
        return;
    }
    auto event = std::make_shared<UncaughtErrorEvent>(error, std::move(notification));
    // These are copies, so a listener removed by an earlier one still runs for this error. The
    // event's stop flags are not consulted.
    for (auto& fn : calls) {
        try {
            fn(*event);
        } catch (const std::exception& inner) {
            // An error handler that fails must not loop back into itself.
            std::fprintf(stderr, "uncaught error in an error listener: %s\n", inner.what());
        }
    }
}

std::shared_ptr<const Error> toError(std::exception_ptr e) {
    try {
        // e must not be null, since rethrow_exception needs an actual exception.
        std::rethrow_exception(e);
    } catch (const Error& err) {
        return std::make_shared<Error>(err);
    } catch (const std::exception& other) {
        return std::make_shared<Error>(other.what());
    } catch (...) {
        return std::make_shared<Error>("unknown exception");
    }
}

} // namespace rt

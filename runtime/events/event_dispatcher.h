#pragma once
// Event dispatch with capture, target and bubble phases over a path that is
// computed before any listener runs.
#include "runtime/events/error_scope.h"
#include "runtime/events/event.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace rt {

class EventDispatcher;

// Identifies one added listener; removing it twice, or after its dispatcher is
// gone, does nothing.
class ListenerHandle {
public:
    ListenerHandle() = default;
    void remove();
    bool active() const;
    explicit operator bool() const { return active(); }

private:
    friend class EventDispatcher;
    struct Record;
    ListenerHandle(std::weak_ptr<EventDispatcher> owner, std::shared_ptr<Record> record)
        : owner_(std::move(owner)), record_(std::move(record)) {}
    std::weak_ptr<EventDispatcher> owner_;
    std::weak_ptr<Record> record_;
};

// Removes its listeners when it goes away; for objects that listen to others.
class ListenerGroup {
public:
    ListenerGroup() = default;
    ListenerGroup(const ListenerGroup&) = delete;
    ListenerGroup& operator=(const ListenerGroup&) = delete;
    ~ListenerGroup() { clear(); }
    void add(ListenerHandle h) { handles_.push_back(std::move(h)); }
    ListenerGroup& operator+=(ListenerHandle h) {
        add(std::move(h));
        return *this;
    }
    void clear();

private:
    std::vector<ListenerHandle> handles_;
};

class EventDispatcher : public Object {
    VORNA_OBJECT(EventDispatcher, Object)
public:
    using Listener = std::function<void(Event&)>;

    EventDispatcher() = default;
    ~EventDispatcher() override;

    // Higher priorities run first; equal priorities in the order they were added.
    ListenerHandle addEventListener(std::string type, Listener listener, bool useCapture = false,
                                    int priority = 0);
    void removeEventListener(ListenerHandle& handle) { handle.remove(); }
    void removeAllEventListeners();
    bool hasEventListener(std::string_view type) const;
    // True when this dispatcher or anything on its propagation path listens for the type.
    bool willTrigger(std::string_view type) const;

    // Returns false when a listener prevented the default action. An event that was
    // dispatched before is cloned first. An error notification that reaches no
    // listener becomes an uncaught error.
    bool dispatchEvent(EventPtr event);
    bool dispatchEvent(Event&& event) = delete;

    // The next dispatcher up the propagation path; display objects give their parent.
    virtual EventDispatcher* propagationParent() const { return nullptr; }

private:
    friend class ListenerHandle;
    using Record = ListenerHandle::Record;
    using RecordList = std::vector<std::shared_ptr<Record>>;
    struct TypeListeners {
        std::shared_ptr<const RecordList> capture;
        std::shared_ptr<const RecordList> bubble;
    };

    // Calls this node's listeners for one phase; returns how many ran.
    int invoke(Event& event, bool capturePhase, uint64_t dispatchSerial);
    void removeRecord(const std::shared_ptr<Record>& record);

    // Looked up by any string form of the type without building a std::string.
    struct TypeHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
    };
    std::unordered_map<std::string, TypeListeners, TypeHash, std::equal_to<>> listeners_;
};

struct ListenerHandle::Record {
    std::string type;
    EventDispatcher::Listener fn;
    bool capture;
    int priority;
    uint64_t serial;
    bool removed = false;
    std::shared_ptr<ErrorScope> scope;
};

} // namespace rt

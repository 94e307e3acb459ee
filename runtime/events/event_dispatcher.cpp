/*
 * Stores listeners by event type and runs them along the propagation path. Each type has a capture
 * list and a bubble list, ordered by priority and replaced on change, so a running dispatch can go
 * on reading the list it started with. Records carry a removed mark and a serial number, which let
 * that dispatch skip listeners removed or added meanwhile. Listeners run guarded in the scope that
 * was current when they were added, so a throwing one does not stop the rest.
 */
#include "runtime/events/event_dispatcher.h"

#include <algorithm>

namespace rt {

namespace {
uint64_t listenerSerial = 0;

// The sender's string form, as a script would print it.
std::string textOf(const EventDispatcher& sender) {
    // weak_from_this() yields null instead of throwing when no shared pointer owns the sender; the
    // class name is used then.
    if (auto self = std::const_pointer_cast<Object>(sender.weak_from_this().lock()))
        return Value(ObjectPtr(self)).toString();
    return "[object " + sender.classInfo().shortName() + "]";
}

void raiseUnheard(const Event& event, const EventDispatcher& sender) {
    std::string text;
    if (auto te = dynamic_cast<const TextEvent*>(&event)) text = te->text;
    // An "ioError" with text "x" gives "Unhandled ioError:. text=x". Events that are not
    // TextEvents leave the part after "text=" empty.
    auto error = std::make_shared<Error>("Unhandled " + event.type() + ":. text=" + text, errnum::UnhandledError);
    ErrorScope::current()->raise(std::move(error), event.describe() + " target=" + textOf(sender));
}
} // namespace

void ListenerHandle::remove() {
    auto record = record_.lock();
    if (!record) return;
    if (auto owner = owner_.lock()) owner->removeRecord(record);
    // Needed even when the owner is gone, because a dispatch in progress may still hold the list
    // with this record.
    record->removed = true;
    record_.reset();
}

bool ListenerHandle::active() const {
    auto r = record_.lock();
    return r && !r->removed && !owner_.expired();
}

void ListenerGroup::clear() {
    for (auto& h : handles_)
        h.remove();
    handles_.clear();
}

EventDispatcher::~EventDispatcher() {
    removeAllEventListeners();
}

ListenerHandle EventDispatcher::addEventListener(std::string type, Listener listener, bool useCapture,
                                                 int priority) {
    auto record = std::make_shared<Record>();
    record->type = type;
    record->fn = std::move(listener);
    record->capture = useCapture;
    record->priority = priority;
    record->serial = ++listenerSerial;
    // Remembered so that an error thrown by the listener later goes to the scope that added it,
    // not to the scope of whoever dispatches.
    record->scope = ErrorScope::current();

    auto& slot = useCapture ? listeners_[type].capture : listeners_[type].bubble;
    // Lists are replaced, never changed in place, so a dispatch in progress keeps its own.
    auto list = std::make_shared<RecordList>(slot ? *slot : RecordList{});
    // Finds the first strictly lower priority, so equals keep their order: adding 3 to 5, 3, 0
    // gives 5, 3, 3, 0 with the new one third.
    auto at = std::find_if(list->begin(), list->end(), [&](auto& r) { return r->priority < priority; });
    list->insert(at, record);
    slot = std::move(list);

    // Stays empty without a shared owner. The handle's remove() then only marks the record, which
    // invoke() skips, and active() is false.
    std::weak_ptr<EventDispatcher> owner;
    try {
        owner = std::static_pointer_cast<EventDispatcher>(shared_from_this());
    } catch (const std::bad_weak_ptr&) {
        // A dispatcher not owned by a shared pointer (on the stack in a test).
    }
    return ListenerHandle(owner, record);
}

void EventDispatcher::removeRecord(const std::shared_ptr<Record>& record) {
    record->removed = true;
    auto it = listeners_.find(record->type);
    if (it == listeners_.end()) return;
    auto& slot = record->capture ? it->second.capture : it->second.bubble;
    if (!slot) return;
    auto list = std::make_shared<RecordList>(*slot);
    std::erase(*list, record);
    slot = list->empty() ? nullptr : std::move(list);
    // An entry exists only while one of its lists does. hasEventListener() and the shortcut in
    // dispatchEvent() rely on this, as they test just for the key.
    if (!it->second.capture && !it->second.bubble) listeners_.erase(it);
}

void EventDispatcher::removeAllEventListeners() {
    for (auto& [type, tl] : listeners_) {
        if (tl.capture)
            for (auto& r : *tl.capture)
                r->removed = true;
        if (tl.bubble)
            for (auto& r : *tl.bubble)
                r->removed = true;
    }
    listeners_.clear();
}

bool EventDispatcher::hasEventListener(std::string_view type) const {
    return listeners_.contains(type);
}

// Counts listeners of either phase, so true does not promise a call: a parent's bubble listener
// counts even if the event will not bubble.
bool EventDispatcher::willTrigger(std::string_view type) const {
    for (const EventDispatcher* d = this; d; d = d->propagationParent())
        if (d->hasEventListener(type)) return true;
    return false;
}

int EventDispatcher::invoke(Event& event, bool capturePhase, uint64_t dispatchSerial) {
    auto it = listeners_.find(event.type());
    if (it == listeners_.end()) return 0;
    // Holding the list keeps it alive if a listener adds or removes others and the slot is
    // replaced.
    std::shared_ptr<const RecordList> list = capturePhase ? it->second.capture : it->second.bubble;
    if (!list) return 0;
    int ran = 0;
    event.currentTarget_ = this;
    for (auto& record : *list) {
        if (record->removed || record->serial > dispatchSerial) continue;
        // Counted before the call, so a listener that throws still counts as having heard the
        // event.
        ++ran;
        runGuarded(record->scope, [&] { record->fn(event); });
        if (event.stoppedImmediate_) break;
    }
    return ran;
}

bool EventDispatcher::dispatchEvent(EventPtr event) {
    if (!event) throw ArgumentError("Parameter event must be non-null.", errnum::NullArgument);
    // Only the local pointer changes; listeners then act on the clone, and the caller learns of a
    // prevented default from the return value.
    if (event->dispatched_) event = event->clone();
    event->dispatched_ = true;
    event->target_ = this;

    // Nothing above and nothing listening here (the common case for progress and status
    // events): only the rule for unheard error notifications applies.
    if (!propagationParent() && !listeners_.contains(event->type())) {
        if (event->isErrorNotification()) raiseUnheard(*event, *this);
        return !event->defaultPrevented_;
    }

    // The path and every dispatcher on it stay alive for the whole dispatch. Most
    // dispatchers have no parent: then nothing here allocates.
    const std::shared_ptr<Object> holdSelf = weak_from_this().lock();
    std::vector<EventDispatcher*> ancestors;
    // Nearest parent first. For C inside B inside A this gives B, A: capture walks it backwards
    // (A, B), then C runs, then bubbling walks it forwards (B, A).
    for (EventDispatcher* p = propagationParent(); p; p = p->propagationParent())
        ancestors.push_back(p);
    std::vector<std::shared_ptr<Object>> keepAlive;
    keepAlive.reserve(ancestors.size());
    for (auto* a : ancestors)
        if (auto held = a->weak_from_this().lock()) keepAlive.push_back(std::move(held));

    // If this is 7, a listener added during the dispatch gets 8 and is skipped by invoke(), even
    // on an ancestor not reached yet.
    const uint64_t serial = listenerSerial;
    int ran = 0;

    event->phase_ = Event::Phase::Capturing;
    for (auto it = ancestors.rbegin(); it != ancestors.rend() && !event->stopped_; ++it)
        ran += (*it)->invoke(*event, true, serial);

    if (!event->stopped_) {
        // Capture listeners belong to the ancestors' phase; the target runs its others.
        event->phase_ = Event::Phase::AtTarget;
        ran += invoke(*event, false, serial);
    }

    if (event->bubbles_) {
        event->phase_ = Event::Phase::Bubbling;
        for (auto* a : ancestors) {
            if (event->stopped_) break;
            ran += a->invoke(*event, false, serial);
        }
    }

    event->phase_ = Event::Phase::None;
    event->currentTarget_ = nullptr;
    // Goes by what ran, not by what is registered: a target whose only listener is a capture one
    // counts as unheard if no ancestor's listener ran.
    if (ran == 0 && event->isErrorNotification()) raiseUnheard(*event, *this);
    return !event->defaultPrevented_;
}

VORNA_DEFINE_CLASS(EventDispatcher, "vorna.events.EventDispatcher") {}

} // namespace rt

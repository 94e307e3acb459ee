/*
 * Makes display elements transparent and closes them to the pointer, keeping their earlier alpha
 * and mouse flags for the way back. hide() may be repeated on one element, since it saves the
 * state only the first time, and restore() gives the state back and drops the record. Entries are
 * keyed by address, but the element is reached only through its weak pointer.
 */
#include "performance/hidden_elements.h"

#include "runtime/display/container.h"
#include "runtime/display/interactive_object.h"

namespace performance {

void closeToPointer(rt::DisplayObject& element) {
    if (auto* io = dynamic_cast<rt::InteractiveObject*>(&element)) io->setMouseEnabled(false);
    if (auto* c = dynamic_cast<rt::DisplayObjectContainer*>(&element)) c->setMouseChildren(false);
}

void HiddenElements::hide(const rt::DisplayObjectPtr& element) {
    if (!element || !element->stage()) return;
    auto it = entries_.find(element.get());
    // An expired entry is overwritten, because a new element may have been allocated at the
    // address of a destroyed one.
    if (it == entries_.end() || it->second.element.expired()) {
        Entry e{element, element->alpha(), true, true};
        if (auto* io = dynamic_cast<rt::InteractiveObject*>(element.get())) e.mouseEnabled = io->mouseEnabled();
        if (auto* c = dynamic_cast<rt::DisplayObjectContainer*>(element.get())) e.mouseChildren = c->mouseChildren();
        entries_[element.get()] = e;
    }
    element->setAlpha(0);
    closeToPointer(*element);
}

void HiddenElements::restore(const rt::DisplayObject* element) {
    auto it = entries_.find(element);
    if (it == entries_.end()) return;
    const Entry e = it->second;
    entries_.erase(it);
    auto live = e.element.lock();
    if (!live) return;
    live->setAlpha(e.alpha);
    if (auto* io = dynamic_cast<rt::InteractiveObject*>(live.get())) io->setMouseEnabled(e.mouseEnabled);
    if (auto* c = dynamic_cast<rt::DisplayObjectContainer*>(live.get())) c->setMouseChildren(e.mouseChildren);
}

void HiddenElements::restoreExcept(const std::set<const rt::DisplayObject*>& keep) {
    // restore() erases from entries_, so the keys are collected first to keep the loop's iterators
    // valid.
    std::vector<const rt::DisplayObject*> gone;
    for (auto& [key, entry] : entries_)
        if (!keep.count(key)) gone.push_back(key);
    for (auto* key : gone) restore(key);
}

bool HiddenElements::holds(const rt::DisplayObject* element) const {
    auto it = entries_.find(element);
    return it != entries_.end() && !it->second.element.expired();
}

} // namespace performance

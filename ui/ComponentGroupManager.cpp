/*
 * Keeps one component per key and makes groups exclusive: adding a component disposes the members
 * its groups already hold. Components not marked for the pool are watched for DISPOSE, and forget
 * then takes them out of the tables; the others stay findable by key after a dispose, until a
 * sweep drops them or their key is reused. The tables own components through shared pointers,
 * while the watch list is keyed by raw address.
 */
#include "ui/ComponentGroupManager.h"

#include "events/ComponentEvent.h"
#include "ui/core/Component.h"

#include <vector>

namespace instance {

void ComponentGroupManager::addGroups(const std::string& key, const std::shared_ptr<ui::Component>& component) {
    for (const std::string& group : component->groups()) {
        // Members are taken out before they hear of the conflict, so their disposal can
        // not change the table being walked.
        auto members = std::move(groups_[group]);
        groups_[group].clear();
        for (auto& [memberKey, member] : members) {
            member->dispatchEvent(std::make_shared<events::ComponentEvent>(events::ComponentEvent::GROUP_CONFLICT));
            member->dispose();
        }
        groups_[group][key] = component;
    }
    // watched_ holds one handle per component, so adding the same one again must not register a
    // second listener.
    if (!component->isAddToPool && !watched_.count(component.get())) {
        ui::Component* raw = component.get();
        watched_[raw] = component->addEventListener(events::ComponentEvent::DISPOSE,
                                                    [this, raw](rt::Event&) { forget(raw); });
    }
    instances_[key] = component;
}

std::shared_ptr<ui::Component> ComponentGroupManager::getInstanceByKey(const std::string& key) const {
    auto it = instances_.find(key);
    return it == instances_.end() ? nullptr : it->second;
}

// Compares addresses without dereferencing, because an erase here may drop the last reference to
// the component.
void ComponentGroupManager::forget(ui::Component* component) {
    auto w = watched_.find(component);
    if (w != watched_.end()) {
        w->second.remove();
        watched_.erase(w);
    }
    for (auto it = instances_.begin(); it != instances_.end();)
        it = it->second.get() == component ? instances_.erase(it) : std::next(it);
    for (auto& [name, members] : groups_)
        for (auto it = members.begin(); it != members.end();)
            it = it->second.get() == component ? members.erase(it) : std::next(it);
}

void ComponentGroupManager::disposeWhere(bool withParent) {
    // Groups only let go of their members; the dispose calls come from the instance table below.
    for (auto& [name, members] : groups_)
        for (auto it = members.begin(); it != members.end();)
            it = (it->second->parent() != nullptr) == withParent ? members.erase(it) : std::next(it);
    std::vector<std::shared_ptr<ui::Component>> doomed;
    for (auto it = instances_.begin(); it != instances_.end();) {
        if ((it->second->parent() != nullptr) == withParent) {
            doomed.push_back(it->second);
            it = instances_.erase(it);
        } else {
            ++it;
        }
    }
    // Both tables have already let go, so a listener running forget cannot invalidate an iterator;
    // doomed keeps each component alive through its own dispose.
    for (auto& c : doomed) {
        c->isAddToPool = false;
        c->dispose();
    }
}

void ComponentGroupManager::disposePool() {
    disposeWhere(false);
}

void ComponentGroupManager::disposeAllOpenFrame() {
    disposeWhere(true);
}

size_t ComponentGroupManager::groupSize(const std::string& group) const {
    auto it = groups_.find(group);
    return it == groups_.end() ? 0 : it->second.size();
}

// The listeners capture this, so they are removed before the tables release components that may
// outlive the manager.
ComponentGroupManager::~ComponentGroupManager() {
    for (auto& [c, handle] : watched_)
        handle.remove();
    watched_.clear();
    groups_.clear();
    instances_.clear();
}

} // namespace instance

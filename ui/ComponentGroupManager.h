#pragma once
// Single-instance components by key, and groups in which opening one member closes the others.
#include "runtime/events/event_dispatcher.h"

#include <map>
#include <memory>
#include <string>

namespace ui {
class Component;
}

namespace instance {

class ComponentGroupManager {
public:
    static ComponentGroupManager& Instance();

    void addGroups(const std::string& key, const std::shared_ptr<ui::Component>& component);
    bool hasInstanceClass(const std::string& key) const { return instances_.count(key) != 0; }
    std::shared_ptr<ui::Component> getInstanceByKey(const std::string& key) const;
    // Members and instances without a parent are disposed and forgotten.
    void disposePool();
    // The same for those that are shown.
    void disposeAllOpenFrame();
    size_t groupSize(const std::string& group) const;
    ~ComponentGroupManager();

private:
    void forget(ui::Component* component);
    void disposeWhere(bool withParent);

    std::map<std::string, std::map<std::string, std::shared_ptr<ui::Component>>> groups_;
    std::map<std::string, std::shared_ptr<ui::Component>> instances_;
    std::map<ui::Component*, rt::ListenerHandle> watched_;
};

} // namespace instance

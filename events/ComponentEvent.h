#pragma once
// The framework's event: a type and, for "propertiesChanged", the keys that changed.
#include "runtime/events/event.h"

#include <string>
#include <vector>

namespace events {

class ComponentEvent : public rt::Event {
    VORNA_OBJECT(ComponentEvent, rt::Event)
public:
    static constexpr const char* PROPERTIES_CHANGED = "propertiesChanged";
    static constexpr const char* GROUP_CONFLICT = "GROUP_CONFLICT";
    static constexpr const char* FRAME_MOVE_COMPLETE = "FRAME_MOVE_COMPLETE";
    // The plain event a component sends once it has been disposed.
    static constexpr const char* DISPOSE = "dispose";

    explicit ComponentEvent(std::string type, std::vector<std::string> changed = {})
        : rt::Event(std::move(type)), changedProperties(std::move(changed)) {}
    rt::EventPtr clone() const override { return std::make_shared<ComponentEvent>(type(), changedProperties); }

    bool changed(const std::string& key) const;
    std::vector<std::string> changedProperties;

private:
    rt::Value changedPropertiesValue() const;
};

} // namespace events

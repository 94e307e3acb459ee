/*
 * Tells whether a property key is among those an event carries, and offers the same keys to the
 * runtime's class table as a map; both read the one changedProperties vector.
 */
#include "events/ComponentEvent.h"

#include <algorithm>

namespace events {

bool ComponentEvent::changed(const std::string& key) const {
    return std::find(changedProperties.begin(), changedProperties.end(), key) != changedProperties.end();
}

// Each read builds a fresh map with true under every key, so editing the result leaves the event's
// own list as it was.
rt::Value ComponentEvent::changedPropertiesValue() const {
    rt::Value table = rt::Value::map();
    for (const auto& k : changedProperties)
        table.mapValue()->set(k, true);
    return table;
}

VORNA_DEFINE_CLASS(ComponentEvent, "com.brelwick.events.ComponentEvent") {
    cls.accessor("changedProperties", &ComponentEvent::changedPropertiesValue)
        .staticMember("PROPERTIES_CHANGED", PROPERTIES_CHANGED)
        .staticMember("GROUP_CONFLICT", GROUP_CONFLICT)
        .staticMember("FRAME_MOVE_COMPLETE", FRAME_MOVE_COMPLETE)
        .staticMember("DISPOSE", DISPOSE);
}

} // namespace events

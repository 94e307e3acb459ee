/*
 * Wraps a type and a value in one event and dispatches it from a single shared dispatcher, which
 * native callers and lookups by class name both reach through `instance`.
 */
#include "demo/game/manager/NotificationManager.h"

namespace zeltu {

std::shared_ptr<NotificationManager> NotificationManager::instance() {
    // Never destroyed: listeners of other modules may outlive this module's statics.
    static auto* one = new std::shared_ptr<NotificationManager>(std::make_shared<NotificationManager>());
    return *one;
}

// The payload is moved into the event; a call without one sends a default value.
void NotificationManager::send(const std::string& type, rt::Value data) {
    dispatchEvent(std::make_shared<NotificationEvent>(type, std::move(data)));
}

VORNA_DEFINE_CLASS(NotificationEvent, "zeltu.events.NotificationEvent") {
    cls.variable("data", &NotificationEvent::data);
}
VORNA_DEFINE_CLASS(NotificationManager, "zeltu.manager.NotificationManager") {
    cls.staticAccessor("instance", [] { return rt::Value(rt::ObjectPtr(NotificationManager::instance())); })
        .method("send", &NotificationManager::send);
}

} // namespace zeltu

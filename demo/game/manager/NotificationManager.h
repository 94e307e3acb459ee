#pragma once
// The game's one notification dispatcher: scene switches, battle and outskirts news.
// Other modules find it by name and listen to it.
#include "runtime/events/event_dispatcher.h"

#include <memory>
#include <string>

namespace zeltu {

// A notification with its payload ("SWITCH_SCENE" carries the scene type).
class NotificationEvent : public rt::Event {
    VORNA_OBJECT(NotificationEvent, rt::Event)
public:
    NotificationEvent(std::string type, rt::Value data) : rt::Event(std::move(type)), data(std::move(data)) {}
    rt::Value data;
    rt::EventPtr clone() const override { return std::make_shared<NotificationEvent>(type(), data); }
};

class NotificationManager : public rt::EventDispatcher {
    VORNA_OBJECT(NotificationManager, rt::EventDispatcher)
public:
    static std::shared_ptr<NotificationManager> instance();
    void send(const std::string& type, rt::Value data = {});
};

} // namespace zeltu

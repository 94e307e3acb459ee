/*
 * Implements the parts of events that need the full dispatcher type or text handling, and binds
 * event classes to their script names. The value getters wrap the raw dispatcher pointers for
 * scripts, and the describe() methods build the text that toString and unheard-error reports show.
 * The class blocks at the end list the members bound for each class.
 */
#include "runtime/events/event.h"

#include "runtime/events/event_dispatcher.h"
#include "runtime/util/text.h"

#include <algorithm>
#include <cctype>

namespace rt {

Value Event::targetValue() const {
    // A null target becomes a null value. Otherwise shared_from_this() needs the dispatcher to be
    // owned by a shared pointer.
    return target_ ? Value(ObjectPtr(target_->shared_from_this())) : Value(nullptr);
}
Value Event::currentTargetValue() const {
    return currentTarget_ ? Value(ObjectPtr(currentTarget_->shared_from_this())) : Value(nullptr);
}

std::string Event::describe() const {
    return "[Event type=\"" + type_ + "\"]";
}

std::string ErrorEvent::describe() const {
    // The class name comes from classInfo() rather than a literal, unlike in Event::describe(),
    // where an "open" event gives [Event type="open"]. errorID is not part of the text.
    return "[" + classInfo().shortName() + " type=\"" + type() + "\" text=\"" + text + "\"]";
}

std::string HTTPStatusEvent::header(std::string_view name) const {
    if (!responseHeaders) return {};
    // Both sides are lowered, so "Content-Type" finds "content-type". The first match wins, and a
    // header with an empty value looks the same as an absent one.
    const std::string want = toLower(name);
    for (auto& h : *responseHeaders)
        if (toLower(h.name) == want) return h.value;
    return {};
}

EventPtr HTTPStatusEvent::clone() const {
    auto e = std::make_shared<HTTPStatusEvent>(type(), status);
    e->responseURL = responseURL;
    // Copies the pointer, not the list, so the clone reads the same headers as the original.
    e->responseHeaders = responseHeaders;
    return e;
}

// The base is built before the members, so err is still intact when its text and number are read
// and is moved only afterwards. A null err gives empty text and number 0. The event does not
// bubble but can be cancelled.
UncaughtErrorEvent::UncaughtErrorEvent(std::shared_ptr<const Error> err, std::string notification)
    : ErrorEvent(UNCAUGHT_ERROR, false, true, err ? err->toString() : std::string(), err ? err->number() : 0),
      error(std::move(err)), notification(std::move(notification)) {}

std::string UncaughtErrorEvent::uncaughtText() const {
    if (!notification.empty()) return notification;
    if (!error) return text;
    return error->stackText().empty() ? error->toString() : error->stackText();
}

// eventPhase is bound through the integer getter, not the enum. describe is virtual, so a call
// through its member pointer reaches a subclass's override.
VORNA_DEFINE_CLASS(Event, "vorna.events.Event") {
    cls.accessor("type", &Event::type)
        .accessor("bubbles", &Event::bubbles)
        .accessor("cancelable", &Event::cancelable)
        .accessor("eventPhase", &Event::eventPhaseNumber)
        .accessor("target", &Event::targetValue)
        .accessor("currentTarget", &Event::currentTargetValue)
        .method("stopPropagation", &Event::stopPropagation)
        .method("stopImmediatePropagation", &Event::stopImmediatePropagation)
        .method("preventDefault", &Event::preventDefault)
        .method("isDefaultPrevented", &Event::isDefaultPrevented)
        .method("toString", &Event::describe);
}
VORNA_DEFINE_CLASS(TextEvent, "vorna.events.TextEvent") {
    cls.variable("text", &TextEvent::text);
}
VORNA_DEFINE_CLASS(ErrorEvent, "vorna.events.ErrorEvent") {
    cls.variable("errorID", &ErrorEvent::errorID);
}
VORNA_DEFINE_CLASS(ProgressEvent, "vorna.events.ProgressEvent") {
    cls.variable("bytesLoaded", &ProgressEvent::bytesLoaded)
        .variable("bytesTotal", &ProgressEvent::bytesTotal);
}
// Only these two fields are bound here; the shared header list is not.
VORNA_DEFINE_CLASS(HTTPStatusEvent, "vorna.events.HTTPStatusEvent") {
    cls.variable("status", &HTTPStatusEvent::status).variable("responseURL", &HTTPStatusEvent::responseURL);
}
VORNA_DEFINE_CLASS(TimerEvent, "vorna.events.TimerEvent") {}
// The script name differs from the C++ name: StatusEvent is bound as NetStatusEvent.
VORNA_DEFINE_CLASS(StatusEvent, "vorna.events.NetStatusEvent") {
    cls.variable("code", &StatusEvent::code).variable("level", &StatusEvent::level);
}
VORNA_DEFINE_CLASS(UncaughtErrorEvent, "vorna.events.UncaughtErrorEvent") {}

} // namespace rt

/*
 * Defines the event objects that dispatchers hand to listeners. The base class holds the type, the
 * two flags fixed at construction and the state of one dispatch, which EventDispatcher writes as a
 * friend while listeners influence it through the stop and prevent methods. Subclasses add public
 * payload fields and override clone(), because an event that was already dispatched is copied
 * before it is sent again. isErrorNotification() decides whether an event that no listener
 * received is raised as an uncaught error.
 */
#pragma once
// Events and the common kinds the platform raises.
#include "runtime/core/class_builder.h"
#include "runtime/core/error.h"

#include <memory>
#include <string>

namespace rt {

// Only declared here, because event_dispatcher.h includes this header; code that uses the pointers
// needs the full type.
class EventDispatcher;

class Event : public Object {
    VORNA_OBJECT(Event, Object)
public:
    // The numbers matter: eventPhaseNumber() passes them on unchanged, so reordering the names
    // would change what its callers see.
    enum class Phase { None = 0, Capturing = 1, AtTarget = 2, Bubbling = 3 };

    // Common types.
    static constexpr const char* COMPLETE = "complete";
    static constexpr const char* INIT = "init";
    static constexpr const char* OPEN = "open";
    static constexpr const char* CLOSE = "close";
    static constexpr const char* CHANGE = "change";
    static constexpr const char* CANCEL = "cancel";
    static constexpr const char* SELECT = "select";
    static constexpr const char* UNLOAD = "unload";
    static constexpr const char* RESIZE = "resize";
    static constexpr const char* ACTIVATE = "activate";
    static constexpr const char* DEACTIVATE = "deactivate";
    static constexpr const char* ADDED = "added";
    static constexpr const char* REMOVED = "removed";
    static constexpr const char* ADDED_TO_STAGE = "addedToStage";
    static constexpr const char* REMOVED_FROM_STAGE = "removedFromStage";
    static constexpr const char* ENTER_FRAME = "enterFrame";
    static constexpr const char* EXIT_FRAME = "exitFrame";
    static constexpr const char* RENDER = "render";
    static constexpr const char* FULLSCREEN = "fullScreen";
    static constexpr const char* LOCATION_CHANGE = "locationChange";
    static constexpr const char* LOCATION_CHANGING = "locationChanging";

    explicit Event(std::string type, bool bubbles = false, bool cancelable = false)
        : type_(std::move(type)), bubbles_(bubbles), cancelable_(cancelable) {}

    // There is no setter for the type or the flags, so listeners cannot change which lists or
    // phases a running dispatch uses.
    const std::string& type() const { return type_; }
    bool bubbles() const { return bubbles_; }
    bool cancelable() const { return cancelable_; }
    Phase eventPhase() const { return phase_; }
    int eventPhaseNumber() const { return int(phase_); }
    // The dispatcher the event was sent to, and the one whose listeners run now.
    EventDispatcher* target() const { return target_; }
    // Null outside a dispatch; dispatchEvent() clears it after the last listener, while target()
    // keeps its value.
    EventDispatcher* currentTarget() const { return currentTarget_; }
    Value targetValue() const;
    Value currentTargetValue() const;

    // Takes effect between dispatchers: the remaining listeners of the current one still run,
    // because invoke() checks only the immediate flag.
    void stopPropagation() { stopped_ = true; }
    // Sets both flags, since invoke() reads one to leave its list and dispatchEvent() reads the
    // other to leave the path.
    void stopImmediatePropagation() { stopped_ = stoppedImmediate_ = true; }
    void preventDefault() {
        // Without this check a listener could make dispatchEvent() return false for an event
        // created as not cancelable.
        if (cancelable_) defaultPrevented_ = true;
    }
    bool isDefaultPrevented() const { return defaultPrevented_; }
    bool propagationStopped() const { return stopped_; }
    bool immediatePropagationStopped() const { return stoppedImmediate_; }

    // A fresh copy for re-dispatching; subclasses copy their own fields.
    virtual std::shared_ptr<Event> clone() const {
        // Building a new object resets the target, phase, stop flags and prevented flag. A
        // subclass that does not override this would be sent again as a plain Event, without its
        // own fields.
        return std::make_shared<Event>(type_, bubbles_, cancelable_);
    }
    // True for error notifications, which become uncaught errors when nobody listens.
    virtual bool isErrorNotification() const { return false; }
    virtual std::string describe() const;

private:
    friend class EventDispatcher;
    std::string type_;
    bool bubbles_;
    bool cancelable_;
    Phase phase_ = Phase::None;
    // Does not own the dispatcher and stays set after the dispatch, so it may be followed only
    // while that dispatcher is alive.
    EventDispatcher* target_ = nullptr;
    EventDispatcher* currentTarget_ = nullptr;
    bool stopped_ = false;
    bool stoppedImmediate_ = false;
    // Not reset when a dispatch starts: calling preventDefault() on a cancelable event before its
    // first dispatch already makes dispatchEvent() return false.
    bool defaultPrevented_ = false;
    // Set by the first dispatch and never cleared. A second dispatchEvent() with the same object
    // sees it and sends a clone, so the state left by the first run does not leak into the next.
    bool dispatched_ = false;
};
using EventPtr = std::shared_ptr<Event>;

// Adds a text that listeners can read and change. It is also the text that goes into the error
// raised for an unheard notification.
class TextEvent : public Event {
    VORNA_OBJECT(TextEvent, Event)
public:
    static constexpr const char* LINK = "link";
    static constexpr const char* TEXT_INPUT = "textInput";
    TextEvent(std::string type, bool bubbles = false, bool cancelable = false, std::string text = {})
        : Event(std::move(type), bubbles, cancelable), text(std::move(text)) {}
    std::string text;
    EventPtr clone() const override {
        return std::make_shared<TextEvent>(type(), bubbles(), cancelable(), text);
    }
};

// "error", "ioError", "securityError" and "asyncError" notifications.
class ErrorEvent : public TextEvent {
    VORNA_OBJECT(ErrorEvent, TextEvent)
public:
    static constexpr const char* ERROR = "error";
    static constexpr const char* IO_ERROR = "ioError";
    static constexpr const char* SECURITY_ERROR = "securityError";
    static constexpr const char* ASYNC_ERROR = "asyncError";
    ErrorEvent(std::string type, bool bubbles = false, bool cancelable = false, std::string text = {},
               int errorID = 0)
        : TextEvent(std::move(type), bubbles, cancelable, std::move(text)), errorID(errorID) {}
    int errorID;
    EventPtr clone() const override {
        return std::make_shared<ErrorEvent>(type(), bubbles(), cancelable(), text, errorID);
    }
    // Subclasses inherit this, so one that should stay silent when nobody listens has to override
    // it, as UncaughtErrorEvent does.
    bool isErrorNotification() const override { return true; }
    std::string describe() const override;
};

// The constructor takes no flags, so these events neither bubble nor can be cancelled, and clone()
// needs only the type and the counts.
class ProgressEvent : public Event {
    VORNA_OBJECT(ProgressEvent, Event)
public:
    static constexpr const char* PROGRESS = "progress";
    ProgressEvent(std::string type, double bytesLoaded = 0, double bytesTotal = 0)
        : Event(std::move(type)), bytesLoaded(bytesLoaded), bytesTotal(bytesTotal) {}
    // As doubles, byte counts stay exact for whole numbers up to 2^53.
    double bytesLoaded;
    double bytesTotal;
    EventPtr clone() const override {
        return std::make_shared<ProgressEvent>(type(), bytesLoaded, bytesTotal);
    }
};

// Headers are kept as a list of pairs, which preserves their order and repeated names;
// HTTPStatusEvent::header() returns the first match.
struct HttpHeader {
    std::string name;
    std::string value;
};

class HTTPStatusEvent : public Event {
    VORNA_OBJECT(HTTPStatusEvent, Event)
public:
    static constexpr const char* HTTP_STATUS = "httpStatus";
    static constexpr const char* HTTP_RESPONSE_STATUS = "httpResponseStatus";
    // Only the status is set here. The URL and headers are assigned afterwards, as clone() does,
    // and responseHeaders may stay null, which header() treats as having no headers.
    HTTPStatusEvent(std::string type, int status = 0) : Event(std::move(type)), status(status) {}
    int status;
    std::string responseURL;
    // Shared with the loader that sent the event (and every copy of it): read only.
    std::shared_ptr<const std::vector<HttpHeader>> responseHeaders;
    std::string header(std::string_view name) const; // case-insensitive; empty when absent
    EventPtr clone() const override;
};

class TimerEvent : public Event {
    VORNA_OBJECT(TimerEvent, Event)
public:
    static constexpr const char* TIMER = "timer";
    static constexpr const char* TIMER_COMPLETE = "timerComplete";
    using Event::Event;
    EventPtr clone() const override { return std::make_shared<TimerEvent>(type()); }
};

// Status notifications ("netStatus") of the key/value store and other services.
class StatusEvent : public Event {
    VORNA_OBJECT(StatusEvent, Event)
public:
    static constexpr const char* NET_STATUS = "netStatus";
    static constexpr const char* STATUS = "status";
    // Takes no flags, so like progress events these reach ancestors only in the capture phase.
    StatusEvent(std::string type, std::string code = {}, std::string level = {})
        : Event(std::move(type)), code(std::move(code)), level(std::move(level)) {}
    std::string code;
    std::string level;
    EventPtr clone() const override { return std::make_shared<StatusEvent>(type(), code, level); }
};

// Carries an error that escaped every handler.
class UncaughtErrorEvent : public ErrorEvent {
    VORNA_OBJECT(UncaughtErrorEvent, ErrorEvent)
public:
    static constexpr const char* UNCAUGHT_ERROR = "uncaughtError";
    explicit UncaughtErrorEvent(std::shared_ptr<const Error> error, std::string notification = {});
    // May be null; the constructor and uncaughtText() both handle that case.
    std::shared_ptr<const Error> error;
    // For an error notification nobody heard: its string form, " target=" and the
    // string form of its sender. Empty for thrown errors.
    std::string notification;
    // What a handler logs and reports: the notification text, else the error's stack
    // trace, else its string form.
    std::string uncaughtText() const;
    // The error is shared, not copied. The constructor derives the text and error number from it
    // again, so these need not be passed.
    EventPtr clone() const override { return std::make_shared<UncaughtErrorEvent>(error, notification); }
    // Turns off the rule inherited from ErrorEvent. Otherwise an unheard uncaughtError event sent
    // through a dispatcher would raise another uncaught error about itself.
    bool isErrorNotification() const override { return false; }
};

} // namespace rt

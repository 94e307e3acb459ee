/*
 * Registers the event's two fields as variables and its type and response codes as static members,
 * so that they can be reached by name through the runtime.
 */
#include "events/FrameEvent.h"

namespace events {

VORNA_DEFINE_CLASS(FrameEvent, "com.brelwick.events.FrameEvent") {
    cls.variable("responseCode", &FrameEvent::responseCode)
        .variable("obj", &FrameEvent::obj)
        .staticMember("RESPONSE", RESPONSE)
        .staticMember("CLOSE_CLICK", CLOSE_CLICK)
        .staticMember("ESC_CLICK", ESC_CLICK)
        .staticMember("ENTER_CLICK", ENTER_CLICK)
        .staticMember("SUBMIT_CLICK", SUBMIT_CLICK)
        .staticMember("CANCEL_CLICK", CANCEL_CLICK);
}

} // namespace events

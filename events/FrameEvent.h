#pragma once
// A frame's answer to Escape, Enter or its close button; the owner decides what to do.
#include "runtime/events/event.h"

namespace events {

class FrameEvent : public rt::Event {
    VORNA_OBJECT(FrameEvent, rt::Event)
public:
    static constexpr const char* RESPONSE = "response";
    static constexpr int CLOSE_CLICK = 0;
    static constexpr int ESC_CLICK = 1;
    static constexpr int ENTER_CLICK = 2;
    static constexpr int SUBMIT_CLICK = 3;
    static constexpr int CANCEL_CLICK = 4;

    explicit FrameEvent(int code = -1, bool flag = true) : rt::Event(RESPONSE), responseCode(code), obj(flag) {}
    rt::EventPtr clone() const override { return std::make_shared<FrameEvent>(responseCode, obj); }
    int responseCode;
    bool obj;
};

} // namespace events

// A test module whose code fails: in its document class (parameter mode=constructor)
// or later in a timer it sets there (mode=timer).
#include "runtime/core/class_builder.h"
#include "runtime/core/error.h"
#include "runtime/display/sprite.h"
#include "runtime/loop/event_loop.h"
#include "runtime/modules/code_loader.h"

namespace modtest {

class FaultyDocument : public rt::Sprite {
    VORNA_OBJECT(FaultyDocument, rt::Sprite)
public:
    FaultyDocument() {
        auto info = rt::LoaderInfo::current();
        std::string mode = info ? info->parameters()->get("mode").toString() : "";
        if (mode == "constructor") throw rt::ArgumentError("faulty document", 2004);
        if (mode == "timer")
            rt::EventLoop::instance().callLater(10, [] { throw rt::RangeError("faulty timer", 2006); });
    }
};

VORNA_DEFINE_CLASS(FaultyDocument, "modtest.faulty.FaultyDocument") {
    cls.constructor<>();
}

} // namespace modtest

VORNA_MODULE_DOCUMENT("modtest.faulty.FaultyDocument")

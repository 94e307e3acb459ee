#pragma once
// The game's launcher: the loader constructs it and calls `lunch` with the configuration's
// `config` element and the account record.
#include "runtime/core/class_builder.h"
#include "runtime/core/xml.h"
#include "runtime/events/event_dispatcher.h"

namespace zeltu {

class Zeltu : public rt::Object {
    VORNA_OBJECT(Zeltu, rt::Object)
public:
    Zeltu();
    // Reads the configuration, starts the start-up loads and the game connection; the
    // city goes on screen at "coreSetupLoadComplete".
    void lunch(rt::XmlPtr config, rt::MapPtr account);
    rt::Value lunchValue(rt::Args args);

private:
    rt::ListenerHandle setUp_;
};

} // namespace zeltu

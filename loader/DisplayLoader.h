#pragma once
// Content loader for display files (load type 2): pictures and display modules are
// loaded into a new child definition space of the loader module's own.
#include "runtime/events/event_dispatcher.h"

namespace loader {

class DisplayLoader : public rt::EventDispatcher {
    VORNA_OBJECT(DisplayLoader, rt::EventDispatcher)
public:
    // Debug layout of resource paths; the game loader sets it false.
    static inline bool isDebug = false;
    // Old-style version table name; the game loader sets it false.
    static inline bool isOldres = false;
};

} // namespace loader

#pragma once
// The bridge to a hosting web page. The installable client has no hosting page: the
// bridge says it is unavailable and every call that needs a page raises Error #2067.
#include "runtime/core/class_builder.h"

namespace rt {

class HostBridge : public Object {
    VORNA_OBJECT(HostBridge, Object)
public:
    static bool available() { return false; }
    // The page's id for this program; null without a page.
    static Value objectID() { return Value(nullptr); }
    static Value call(std::string functionName, Value args);
    static void addCallback(std::string functionName, Value closure);
};

} // namespace rt

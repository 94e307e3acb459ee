/*
 * Registers the page bridge for scripts and makes call() and addCallback() throw the same error
 * whatever their arguments, as there is no page to reach.
 */
#include "runtime/platform/host_bridge.h"

#include "runtime/core/error.h"

namespace rt {

namespace {
// Being noreturn, it lets call() end without a return value.
[[noreturn]] void noPage() {
    throw Error("The host page bridge is not available in this container.", errnum::NoExternalContainer);
}
} // namespace

Value HostBridge::call(std::string, Value) {
    noPage();
}

void HostBridge::addCallback(std::string, Value) {
    noPage();
}

VORNA_DEFINE_CLASS(HostBridge, "vorna.platform.HostBridge") {
    cls.staticMethod("available", &HostBridge::available)
        .staticMethod("objectID", &HostBridge::objectID)
        .staticMethod("call", &HostBridge::call)
        .staticMethod("addCallback", &HostBridge::addCallback);
}

} // namespace rt

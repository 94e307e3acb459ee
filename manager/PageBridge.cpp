/*
 * Fills the bridge's replaceable functions with forwards to the runtime's host bridge and browser.
 */
#include "manager/PageBridge.h"

#include "runtime/platform/browser.h"
#include "runtime/platform/host_bridge.h"
#include "runtime/util/trace.h"

namespace manager {

PageBridge PageBridge::runtimeDefault() {
    PageBridge b;
    b.available = [] { return rt::HostBridge::available(); };
    b.call = [](const std::string& function, std::vector<rt::Value> args) {
        return rt::HostBridge::call(function, rt::Value(std::make_shared<rt::ValueArray>(std::move(args))));
    };
    b.addCallback = [](const std::string& function, rt::Value closure) {
        rt::HostBridge::addCallback(function, std::move(closure));
    };
    b.openInCurrentWindow = [](const std::string& address) {
        // An address that browsableUrl rejects is dropped silently.
        if (rt::browsableUrl(address)) rt::openInBrowser(address);
    };
    b.openInNewWindow = b.openInCurrentWindow;
    // The installable client has no hosting application that takes commands.
    b.sendCommand = [](const std::string&, const std::string&) {};
    return b;
}

PageBridge& PageBridge::current() {
    // Built on the first call and returned by reference, so a function replaced here is what later
    // callers get.
    static PageBridge bridge = runtimeDefault();
    return bridge;
}

} // namespace manager

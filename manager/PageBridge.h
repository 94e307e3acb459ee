#pragma once
// What the page bridge needs from its surroundings. The default is the runtime's host
// bridge (no page in the installable client); tests put a recording page in its place.
#include "runtime/core/value.h"

#include <functional>
#include <string>
#include <vector>

namespace manager {

struct PageBridge {
    std::function<bool()> available;
    // Calls a page function; without a page this raises the bridge's error.
    std::function<rt::Value(const std::string& function, std::vector<rt::Value> args)> call;
    std::function<void(const std::string& function, rt::Value closure)> addCallback;
    std::function<void(const std::string& address)> openInCurrentWindow;
    std::function<void(const std::string& address)> openInNewWindow;
    // A command to the hosting application (not the page).
    std::function<void(const std::string& command, const std::string& argument)> sendCommand;

    static PageBridge& current();
    static PageBridge runtimeDefault();
};

} // namespace manager

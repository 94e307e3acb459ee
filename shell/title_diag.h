#pragma once
// Ctrl+F9 on a debugging runtime: probes the host game's title windows and data by
// definition name and logs what each probe gives or throws.
#include "runtime/core/value.h"

#include <functional>
#include <optional>
#include <string>

namespace rt {
class KeyboardEvent;
}

namespace shell {

class TitleDiag {
public:
    static constexpr unsigned KEY_F9 = 120;
    static constexpr int KEY_PRIORITY = 1000;

    using Log = std::function<void(const std::string&)>;
    explicit TitleDiag(Log log) : log_(std::move(log)) {}

    // Runs the probes for Ctrl+F9 and ignores every other key.
    void onDiagKey(const rt::KeyboardEvent& event);
    void run();

    // "#id type=.. isGet=.. Skills='..' ... htmlTitle=ok|NULL" for one title record.
    static std::string describeTitle(const rt::Value& title, const rt::Value& templates);

private:
    // Logs the value or the error; a failed probe passes on nothing.
    std::optional<rt::Value> probe(const std::string& name, const std::function<rt::Value()>& action);
    Log log_;
};

} // namespace shell

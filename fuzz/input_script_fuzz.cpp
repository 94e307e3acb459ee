// The input-script reader: every step it accepts is timed in the future and a picture
// name stays inside the screenshot directory.
#include "shell/input_script.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto script = shell::readInputScript({reinterpret_cast<const char*>(data), size});
    for (const auto& step : script.steps) {
        if (!(step.atMs >= 0)) __builtin_trap();
        if ((step.kind == shell::InputStep::Kind::Shot || step.kind == shell::InputStep::Kind::Tree) &&
            (step.text.empty() || step.text.find_first_of("/\\.") != std::string::npos))
            __builtin_trap();
        if (step.kind == shell::InputStep::Kind::Click && (!std::isfinite(step.x) || !std::isfinite(step.y)))
            __builtin_trap();
        // A wait always looks for something; a name or style name is one word.
        if (step.kind == shell::InputStep::Kind::Wait &&
            (step.text.empty() || ((step.until == shell::InputStep::Until::Name ||
                                    step.until == shell::InputStep::Until::Style) &&
                                   step.text.find_first_of(" \t") != std::string::npos)))
            __builtin_trap();
    }
    return 0;
}

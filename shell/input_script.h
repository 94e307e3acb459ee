#pragma once
// Timed input for a headless run: clicks, keys, typed text and named pictures, read
// from a small text file so that tests and demos can walk through screens unattended.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace shell {

struct InputStep {
    enum class Kind { Click, Key, Type, Shot };
    double atMs = 0;
    Kind kind = Kind::Click;
    double x = 0, y = 0;
    unsigned code = 0;
    std::string text; // typed text, or the picture's name
};

// One step a line: "SECONDS click X Y", "SECONDS key CODE", "SECONDS type TEXT",
// "SECONDS shot NAME"; "#" starts a comment line. A line that fails to read is named in
// the error.
struct InputScript {
    std::vector<InputStep> steps;
    std::vector<std::string> errors;
};
InputScript readInputScript(std::string_view text);

} // namespace shell

#pragma once
// Timed input for a headless run: clicks, keys, typed text, named pictures and display
// tree dumps, read from a small text file so that tests and demos can walk through
// screens unattended.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace shell {

struct InputStep {
    enum class Kind { Click, Key, Type, Shot, Tree };
    double atMs = 0;
    Kind kind = Kind::Click;
    double x = 0, y = 0;
    unsigned code = 0;
    bool ctrl = false, alt = false, shift = false; // held with the key
    std::string text; // typed text, or the picture's or dump's name
};

// One step a line: "SECONDS click X Y", "SECONDS key CODE", "SECONDS key ctrl+CODE" (any
// of ctrl, alt and shift joined by "+" before the code), "SECONDS type TEXT",
// "SECONDS shot NAME", "SECONDS tree NAME"; "#" starts a comment line. A line that fails
// to read is named in the error.
struct InputScript {
    std::vector<InputStep> steps;
    std::vector<std::string> errors;
};
InputScript readInputScript(std::string_view text);

} // namespace shell

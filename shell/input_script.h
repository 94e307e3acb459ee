#pragma once
// Timed input for a headless run: clicks, keys, typed text, named pictures and display
// tree dumps, waits for what the screen or the log shows and the end of the run, read
// from a small text file so that tests and demos can walk through screens unattended.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace shell {

struct InputStep {
    enum class Kind { Click, Key, Type, Shot, Tree, Wait, Quit };
    // What a wait step waits for: a drawn display object of that name or style name, a
    // drawn text field holding the text, or a line of the shell's log holding it.
    enum class Until { Name, Style, Text, Log };
    // Since the start of the run, or with `relative` since the last wait above was met;
    // never before that wait was met.
    double atMs = 0;
    bool relative = false;
    Kind kind = Kind::Click;
    Until until = Until::Name;
    int line = 0;
    double x = 0, y = 0;
    unsigned code = 0;
    bool ctrl = false, alt = false, shift = false; // held with the key
    std::string text; // typed text, the picture's or dump's name, or what a wait looks for
};

// One step a line: "SECONDS click X Y", "SECONDS key CODE", "SECONDS key ctrl+CODE" (any
// of ctrl, alt and shift joined by "+" before the code), "SECONDS type TEXT",
// "SECONDS shot NAME", "SECONDS tree NAME", "SECONDS wait name|style NAME",
// "SECONDS wait text|log TEXT", "SECONDS quit"; SECONDS may be "+SECONDS" (after the last
// wait above). A wait holds back every step below it until what it waits for is there.
// "#" starts a comment line. A line that fails to read is named in the error.
struct InputScript {
    std::vector<InputStep> steps;
    std::vector<std::string> errors;
};
InputScript readInputScript(std::string_view text);

// "line 4: wait name loginButton", for a wait still open when the run ends.
std::string describeWait(const InputStep& step);

} // namespace shell

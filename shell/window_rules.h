#pragma once
// Where the desktop window goes at start, from "pencere.txt".
#include <optional>
#include <string>
#include <string_view>

namespace shell {

struct Bounds {
    double x = 0, y = 0, width = 0, height = 0;
    bool operator==(const Bounds&) const = default;
};

struct WindowPlan {
    Bounds bounds;
    bool maximise = false; // "tam": maximised after taking the visible bounds
};

// The file's first 64 bytes, decoded as UTF-8, with all white space removed.
std::string windowWish(std::string_view fileStart);

// Where the window should go, given the wish, the visible screen area, the window's
// bounds and the stage area's size inside it.
WindowPlan planWindow(std::string_view wish, const Bounds& visible, const Bounds& window, double stageWidth,
                      double stageHeight);

// A later copy of the client (slot 1, 2, ...) opens its window that many steps of 32
// pixels down and right of the first, kept inside the visible area.
Bounds offsetForCopy(const Bounds& planned, int slot, const Bounds& visible);

// What "pencere.txt" should hold after the window's maximised state changed: "tam" while
// maximised; nothing (the default size) once it is not, when the file had said "tam";
// none (the file stays) otherwise.
std::optional<std::string> windowFileAfter(std::string_view wish, bool maximised);

} // namespace shell

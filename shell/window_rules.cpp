#include "shell/window_rules.h"

#include "shell/text_rules.h"

#include <algorithm>
#include <cmath>

namespace shell {

std::string windowWish(std::string_view fileStart) {
    return removeWhiteSpace(fileStart.substr(0, std::min<size_t>(fileStart.size(), 64)));
}

namespace {
// "WWWxHHH": two numbers of 3 or 4 decimal digits around a lower-case "x".
bool parseSize(std::string_view s, int& w, int& h) {
    auto x = s.find('x');
    if (x == std::string_view::npos) return false;
    auto digits = [](std::string_view part, int& out) {
        if (part.size() < 3 || part.size() > 4) return false;
        out = 0;
        for (char c : part) {
            if (c < '0' || c > '9') return false;
            out = out * 10 + (c - '0');
        }
        return true;
    };
    // The split is at the first "x", so "800x600x" fails on the second one.
    return digits(s.substr(0, x), w) && digits(s.substr(x + 1), h);
}
} // namespace

WindowPlan planWindow(std::string_view wish, const Bounds& visible, const Bounds& window, double stageWidth,
                      double stageHeight) {
    WindowPlan plan;
    int w = 0, h = 0;
    if (parseSize(wish, w, h)) {
        // The wish names the stage size, so the window's frame is added: a 1016 by 739 window
        // around a 1000 by 700 stage has a 16 by 39 frame, and "800x600" gives 816 by 639, cut to
        // the visible area if larger.
        double frameW = std::round(window.width - stageWidth);
        double frameH = std::round(window.height - stageHeight);
        double nw = std::min(w + frameW, visible.width);
        double nh = std::min(h + frameH, visible.height);
        plan.bounds = {std::round(visible.x + (visible.width - nw) / 2),
                       std::round(visible.y + (visible.height - nh) / 2), nw, nh};
    } else if (wish == "tam") {
        plan.bounds = visible;
        plan.maximise = true;
    } else {
        // The lower limit of 0 puts a window larger than the visible area at its top left corner,
        // not beyond it.
        plan.bounds = {std::round(visible.x + std::max(0.0, (visible.width - window.width) / 2)),
                       std::round(visible.y + std::max(0.0, (visible.height - window.height) / 2)),
                       window.width, window.height};
    }
    return plan;
}

Bounds offsetForCopy(const Bounds& planned, int slot, const Bounds& visible) {
    if (slot <= 0) return planned;
    const double step = 32.0 * slot;
    Bounds b = planned;
    b.x = std::max(visible.x, std::min(planned.x + step, visible.x + visible.width - planned.width));
    b.y = std::max(visible.y, std::min(planned.y + step, visible.y + visible.height - planned.height));
    return b;
}

std::optional<std::string> windowFileAfter(std::string_view wish, bool maximised) {
    if (maximised) return wish == "tam" ? std::nullopt : std::optional<std::string>("tam");
    // Restored, the window's size is still the maximised one when the state changes; the
    // next run takes its default size instead.
    if (wish != "tam") return std::nullopt;
    return std::string();
}

} // namespace shell

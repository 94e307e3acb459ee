/*
 * Each function computes its result from its arguments alone, so the size, text and placement
 * rules can be checked without a stage.
 */
#include "performance/hud_rules.h"

#include <algorithm>
#include <cmath>
#include <regex>

namespace performance {

double hudButtonSize(std::optional<double> downButtonHeight) {
    if (downButtonHeight && *downButtonHeight >= 18) return std::max(26.0, *downButtonHeight);
    return 28;
}

double cleanButtonSize(double areaHeight) {
    // A height of 1064 gives 47.88, rounded to 48; 704 gives 32, raised to 36.
    return std::max(36.0, std::round(areaHeight * 0.045));
}

double chatEnlargement(const rt::RectF& area, const rt::RectF& visible) {
    if (visible.width <= 0 || visible.height <= 0) return 1;
    return std::max(1.0, std::min({1.55, area.width * 0.48 / visible.width, area.height * 0.54 / visible.height}));
}

std::string bossClockText(double seconds) {
    // NaN and infinity count as 0, since converting them to an integer is undefined.
    const long long total = std::isfinite(seconds) ? std::max(0LL, (long long)std::trunc(seconds)) : 0;
    auto two = [](long long v) { return (v < 10 ? "0" : "") + std::to_string(v); };
    return two(total / 3600) + ":" + two(total / 60 % 60) + ":" + two(total % 60);
}

std::optional<std::string> mountLabelText(const std::string& text) {
    // A, B, then B again any number of times, an optional trailing "/", spaces anywhere between.
    static const std::regex label(R"(^ *(\d+) */ *(\d+)(?: */ *\2)* */? *$)");
    std::smatch m;
    // The back-reference accepts a further number only if it repeats the total, so "12/100/99"
    // yields nothing.
    if (!std::regex_match(text, m, label)) return std::nullopt;
    return m[1].str() + " / " + m[2].str();
}

rt::RectF eventWindowArea(double w, double h) {
    const double margin = std::max(16.0, w * 0.041);
    return {margin, 18, w - 2 * margin, h - 38};
}

rt::PointF shiftInto(const rt::RectF& bounds, const rt::RectF& area) {
    // The outer maximum is applied last, which lets the left edge win. Bounds from 2100 to 2400
    // against a right limit of 2301.6 shift by -98.4.
    const double dx = std::max(area.x - bounds.x, std::min(0.0, area.right() - bounds.right()));
    const double dy = std::max(area.y - bounds.y, std::min(0.0, area.bottom() - bounds.bottom()));
    return {dx, dy};
}

} // namespace performance

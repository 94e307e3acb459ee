#pragma once
// The arithmetic of the city HUD and its fixes, apart from any display tree.
#include "runtime/display/geometry.h"

#include <optional>
#include <string>

namespace performance {

// Button size from the chat bar's down button: max(26, its height) from 18 up, else 28.
double hudButtonSize(std::optional<double> downButtonHeight);
// The clean mode button's size on a button area of that height.
double cleanButtonSize(double areaHeight);
// How much the chat may grow in clean mode: at most 1.55, never below 1.
double chatEnlargement(const rt::RectF& area, const rt::RectF& visible);

// "HH:MM:SS" of a countdown; negative values count as 0, hours are not capped.
std::string bossClockText(double seconds);
// "A / B" for a progress label "A/B" that may repeat its total ("12/100/100"); none otherwise.
std::optional<std::string> mountLabelText(const std::string& text);
// Where event windows are kept on a W x H stage.
rt::RectF eventWindowArea(double w, double h);
// The shift that moves `bounds` into `area`, its left and top edges winning when it does not fit.
rt::PointF shiftInto(const rt::RectF& bounds, const rt::RectF& area);

} // namespace performance

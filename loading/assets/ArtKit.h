#pragma once
// Drawing pieces shared by the loading screens' display assets (the loader module's own
// and the interface modules'): one palette, gold text, plates and diamonds. Header-only,
// so an interface module carries its own copy and links nothing but the runtime.
#include "runtime/display/filters.h"
#include "runtime/display/graphics.h"
#include "runtime/text/text_field.h"
#include "runtime/text/text_format.h"

#include <memory>
#include <string>

namespace loading::art {

inline constexpr uint32_t STAGE = 0x0E0805;
inline constexpr uint32_t NIGHT = 0x170A22;
inline constexpr uint32_t GOLD = 0xE2B860;
inline constexpr uint32_t GOLD_LIGHT = 0xF6DC94;
inline constexpr uint32_t GOLD_TEXT = 0xF8D894;
inline constexpr uint32_t GOLD_DEEP = 0xB07A28;

// A text field in gold on the loading art: bold sans, unselectable, no pointer input.
inline std::shared_ptr<rt::TextField> goldText(const std::string& name, double width, double size,
                                               rt::TextAlign align = rt::TextAlign::Center) {
    auto field = rt::TextField::create();
    field->setName(name);
    auto format = rt::TextFormat::create();
    format->font = "_sans";
    format->size = size;
    format->bold = true;
    format->color = GOLD_TEXT;
    format->align = align;
    field->setDefaultTextFormat(format);
    field->setSelectable(false);
    field->setMouseEnabled(false);
    field->setWidth(width);
    field->setHeight(size + 10);
    field->setFilters({std::make_shared<rt::DropShadowFilter>(0, 45, 0x000000, 1, 4, 4, 2.5, 2)});
    return field;
}

// A dark rounded plate with a gold rim.
inline void plate(rt::Graphics& g, double x, double y, double w, double h, double corner) {
    g.lineStyle(2, GOLD, 1);
    g.beginFill(NIGHT, 0.92);
    g.drawRoundRect(x, y, w, h, corner);
    g.endFill();
    g.lineStyle();
}

inline void diamond(rt::Graphics& g, double cx, double cy, double rx, double ry) {
    g.lineStyle(1.5, GOLD_LIGHT, 1);
    g.beginFill(GOLD, 1);
    g.moveTo(cx - rx, cy);
    g.lineTo(cx, cy - ry);
    g.lineTo(cx + rx, cy);
    g.lineTo(cx, cy + ry);
    g.lineTo(cx - rx, cy);
    g.endFill();
    g.lineStyle();
}

// A gold bar filling w0 of a track w wide and h high (a frame of a progress clip).
inline void goldBar(rt::Graphics& g, double w, double h, double fraction) {
    g.clear();
    g.lineStyle(1.5, GOLD, 1);
    g.beginFill(NIGHT, 0.9);
    g.drawRoundRect(0, 0, w, h, h);
    g.endFill();
    g.lineStyle();
    const double fill = (w - 4) * fraction;
    if (fill <= 1) return;
    rt::GradientSpec grad;
    grad.colors = {0xFFF2B0, GOLD, GOLD_DEEP};
    grad.alphas = {1, 1, 1};
    grad.ratios = {0, 130, 255};
    grad.matrix = rt::gradientBox(w, h - 4, 3.14159265358979 / 2, 0, 2);
    g.beginGradientFill(grad);
    g.drawRoundRect(2, 2, fill, h - 4, h - 4);
    g.endFill();
}

} // namespace loading::art

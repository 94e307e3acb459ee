#pragma once
// The performance panel's texts and the language it speaks.
#include <array>
#include <string>

namespace performance {

// 0 title, 1 scene effects, 2 hit effects, 3 on, 4 off, 5 close, 6 image quality, 7 medium, 8 low.
using PanelTexts = std::array<const char*, 9>;
// The texts of a two-letter code; English for a language without texts.
const PanelTexts& panelTexts(const std::string& code);
// The language code of the game's translated settings-frame title, or "" when unknown.
std::string languageOfTitle(const std::string& title);
// Lower-cases ASCII and the Latin letters the titles use.
std::string lowerText(const std::string& text);
// Lower case, first two characters.
std::string languageCode(const std::string& raw);

} // namespace performance

#pragma once
// The character creation screen's component set, kept as data: its filters and text
// formats, the bitmaps and custom displays of the "mainloadingii" interface module and
// the styled controls.
#include "runtime/core/value.h"
#include "runtime/core/xml.h"

#include <string_view>

namespace creation {

class RegisterUIConfig {
public:
    static constexpr const char* SET_NAME = "mainloadingii";
    static constexpr const char* PREFIX = "mainloadingii.register.ChooseView.";

    // The set as the component factory reads it.
    static std::string_view text();
    static rt::XmlPtr componentSet();
};

} // namespace creation

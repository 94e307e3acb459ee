#pragma once
// The city HUD's button names in the player's language.
#include <string>

namespace performance {

struct HudWords {
    const char* chat;
    const char* taskQueue;
    const char* questTracker;
    const char* bottomPanel;
    const char* fullScreen;
    const char* restoreInterface;
    const char* show;
    const char* hide;

    // "<name> · <hide>" for a part that is open, "<name> · <show>" for a folded one: what
    // a press does.
    std::string toggle(const char* name, bool open) const;
};

// English for a language without its own words.
const HudWords& hudWords(const std::string& code);

} // namespace performance

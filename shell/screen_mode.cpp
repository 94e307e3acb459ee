/*
 * Turns the stored mode word and the measured screen into one scaling decision and the log line
 * that explains it. An unknown word becomes "oto" while reading; decideScaling does not check it
 * again.
 */
#include "shell/screen_mode.h"

#include "shell/text_rules.h"

#include <algorithm>
#include <cstdio>

namespace shell {

bool isScreenMode(std::string_view word) {
    return word == "tam" || word == "genis" || word == "oto";
}

std::string screenModeFromFile(std::string_view content) {
    std::string mode = removeWhiteSpace(content);
    return isScreenMode(mode) ? mode : "oto";
}

ScaleDecision decideScaling(std::string_view platformCode, std::string_view mode, double longSide,
                            double dpi) {
    if (platformCode == "AND") return {true, "screen -> adaptive viewport"};
    // A reported dpi of 0 counts as 1, which keeps the division finite.
    double density = std::max(1.0, dpi);
    double inches = longSide / density;
    // In "oto", 2560 px at 320 dpi is 8.0 in and stays unscaled; 2400 px at 400 dpi is 6.0 in and
    // is scaled.
    bool unscaled = mode == "tam" || (mode == "oto" && inches >= 7 && longSide <= 2600);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", inches);
    return {unscaled,
            "screen " + std::string(mode) + " -> " + (unscaled ? "tam" : "genis") + " (" + buf + " in)"};
}

} // namespace shell

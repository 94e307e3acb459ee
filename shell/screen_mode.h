#pragma once
// The screen mode rule on phones: one to one on large screens, scaled on small.
#include <string>
#include <string_view>

namespace shell {

// "tam", "genis" or "oto" from the content of "ekran.txt"; anything else is "oto".
std::string screenModeFromFile(std::string_view content);
bool isScreenMode(std::string_view word);

struct ScaleDecision {
    bool unscaled; // top-left without scaling; otherwise show all, centred
    std::string line;
};

// `platformCode` is "AND", "IOS", ...; `longSide` in pixels, `dpi` as reported.
ScaleDecision decideScaling(std::string_view platformCode, std::string_view mode, double longSide,
                            double dpi);

} // namespace shell

/*
 * Keeps a screen mode cached for the process and backed by a stored file, derives the stage
 * scaling from it, and switches off a game socket class once that class is defined. ekranSec
 * leaves the stage alone, so a new choice reaches it through the next olcekle call.
 */
#include "shell/vusk_ayar.h"

#include "shell/platform_facts.h"
#include "shell/screen_mode.h"

#include "contracts/host_game.h"
#include "contracts/shell_files.h"

#include "runtime/core/definition_space.h"
#include "runtime/display/stage.h"
#include "runtime/io/files.h"
#include "runtime/loop/timer.h"

#include <algorithm>

namespace shell {

std::optional<std::string>& VuskAyar::cached() {
    static std::optional<std::string> mode;
    return mode;
}

void VuskAyar::forget() {
    cached().reset();
}

std::string VuskAyar::ekran() {
    auto& mode = cached();
    if (!mode) {
        try {
            mode = screenModeFromFile(rt::FileRef::storage(contracts::files::SCREEN_MODE).readText());
        } catch (...) {
            // A failed read is cached as "oto" too, so the file is not tried again until forget
            // clears the value.
            mode = "oto";
        }
    }
    return *mode;
}

void VuskAyar::ekranSec(const std::string& mode) {
    if (!isScreenMode(mode)) return;
    cached() = mode;
    try {
        rt::FileRef::storage(contracts::files::SCREEN_MODE).write(mode);
    } catch (...) {
        // The choice then holds for this process only.
    }
}

std::string VuskAyar::olcekle(rt::Stage& stage) {
    const PlatformFacts& facts = PlatformFacts::current();
    // The longer side is the same in portrait and landscape, so the decision does not depend on
    // how the device is held.
    double longSide = std::max(facts.fullScreenWidth(stage), facts.fullScreenHeight(stage));
    ScaleDecision d = decideScaling(facts.platformCode(), ekran(), longSide, facts.dpi());
    if (d.unscaled) {
        stage.setScaleMode("noScale");
        stage.setAlign("TL");
    } else {
        stage.setScaleMode("showAll");
        stage.setAlign("");
    }
    return d.line;
}

void VuskAyar::duzBaglanti(LogFunction log) {
    auto timer = rt::Timer::create(CONNECTION_POLL_MS);
    auto ticks = std::make_shared<int>(0);
    // The listener belongs to the timer, so a strong pointer in it would make the timer keep
    // itself alive.
    std::weak_ptr<rt::Timer> weak = timer;
    timer->addEventListener(rt::TimerEvent::TIMER, [weak, ticks, log](rt::Event&) {
        auto t = weak.lock();
        if (!t) return;
        try {
            auto& space = rt::DefinitionSpace::shared();
            if (space.hasDefinition(contracts::host::WS_SOCKET)) {
                space.getClass(contracts::host::WS_SOCKET).setStatic("enabled", rt::Value(false));
                t->stop();
                if (log) log("plain game connection (WsSocket off)");
                return;
            }
        } catch (...) {
            // A switch that throws ends the polling and is not tried again.
            t->stop();
            return;
        }
        // 15000 ticks of 20 ms are about 5 minutes, after which the wait for the class is given
        // up.
        if (++*ticks > CONNECTION_MAX_TICKS) t->stop();
    });
    timer->start();
}

VORNA_DEFINE_CLASS(VuskAyar, "VuskAyar") {
    cls.staticMethod("ekran", &VuskAyar::ekran).staticMethod("ekranSec", &VuskAyar::ekranSec);
}

} // namespace shell

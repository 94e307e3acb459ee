#pragma once
// Screen settings for phones and the switch to the host game's plain connection.
// All static: offered to code in the shared definition space as "VuskAyar".
#include "runtime/core/class_builder.h"

#include <functional>
#include <optional>
#include <string>

namespace rt {
class Stage;
}

namespace shell {

class VuskAyar : public rt::Object {
    VORNA_OBJECT(VuskAyar, rt::Object)
public:
    using LogFunction = std::function<void(const std::string&)>;

    static constexpr int CONNECTION_POLL_MS = 20;
    static constexpr int CONNECTION_MAX_TICKS = 15000;

    // The screen mode: "tam", "genis" or "oto"; read from "ekran.txt" on first use.
    static std::string ekran();
    // Takes one of the three words, keeps it and writes it to the file; others are ignored.
    static void ekranSec(const std::string& mode);
    // Sets the stage's scaling and alignment; gives the line for the shell log.
    static std::string olcekle(rt::Stage& stage);
    // Switches the host game to its plain connection once its socket class exists.
    static void duzBaglanti(LogFunction log);

    // For tests: forget the cached mode.
    static void forget();

private:
    static std::optional<std::string>& cached();
};

} // namespace shell

#pragma once
// The device cache: copies of the game's resource files on the device, served to the
// loader through its address hook. The shell starts it early on phones and in full at
// the hand-off. Everything runs on the event thread; `map` answers at once.
#include "runtime/core/class_builder.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace devicecache {

class VuskPack : public rt::Object {
    VORNA_OBJECT(VuskPack, rt::Object)
public:
    using LogFunction = std::function<void(const std::string&)>;
    // The body of an error report to the game site for an account and an error text, in the
    // form the shell sends its own reports in.
    using ReportBody = std::function<std::string(const std::string& user, const std::string& error)>;

    static constexpr int START_DELAY_MS = 15000;
    static constexpr int PARALLEL = 2;
    static constexpr int MAX_FAILURES = 40;
    static constexpr int IDLE_MS = 3000;
    static constexpr int KALICI_PARALLEL = 3;
    static constexpr std::int64_t KALICI_MAX_BYTES = std::int64_t(2048) * 1024 * 1024;

    // A start without a report body (a start by name) keeps the one given before, if any.
    // The early start on Android and iOS.
    static void erken(const std::string& baseAddress, LogFunction log, ReportBody reportBody);
    // The full start at the hand-off, before the loader module is loaded.
    static void init(const std::string& baseAddress, LogFunction log, ReportBody reportBody);

    // The loader's hook: a local "app-storage:/" address for a trusted copy, else the
    // address unchanged.
    static std::string map(std::string_view address);
    // The loader's own download of an address, kept so that the cache need not fetch it
    // again: a listed file after the list's test, an MD5-named one after its name test.
    static void take(std::string_view address, std::span<const std::uint8_t> bytes);
    // The shell's word that the loader module is loaded: the hook goes in now, before the
    // loader's first request, instead of at the next poll.
    static void loaderLoaded();
    // Deletes the persistent copies served in this run and switches the cache off;
    // the summary, or nothing when it did nothing.
    static std::optional<std::string> onar();

    // Problem reports go here when set (a function taking one text).
    static inline rt::Value rapor;
    static inline int rejected = 0;
    static inline int dropped = 0;
    static inline int downloaded = 0;

    // The loader could not use what it got for this address (a code module refused by
    // its signature or its name) or asks the network again after a failure: the
    // device's copies of it and their index lines go, and what the cache remembers of the
    // address (a 404) is forgotten, so the next request goes to the network. A refused
    // copy is neither served nor stored again in this run.
    static void tazele(std::string_view address, bool refused);

    // Lets go of what the cache holds across processes (the download lock); every
    // orderly exit calls it.
    static void bitir();

    static bool started();
    static bool startedEarly();
    // Tests: every static back to its start value.
    static void forget();
};

} // namespace devicecache

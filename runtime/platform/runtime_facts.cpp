/*
 * Gathers what the program reports about its surroundings, such as language, screen, system,
 * version and network. reset() takes a baseline from fixed values and environment variables, and
 * apply() lays the given options over it. The screen and network queries prefer a stored override
 * before asking the window or the system, while the application version is read from the install
 * directory on each call.
 */
#include "runtime/platform/runtime_facts.h"

#include "runtime/io/files.h"
#include "runtime/platform/platform.h"
#include "runtime/util/text.h"

#include <cstdlib>
#include <ifaddrs.h>
#include <map>
#include <net/if.h>
#include <sys/utsname.h>

namespace rt {

// Drops the encoding and modifier, then keeps the region for Chinese alone: "zh_TW.UTF-8" gives
// "zh-TW", "pt_BR" gives "pt".
std::string languageFromLocale(std::string_view locale) {
    locale = locale.substr(0, locale.find_first_of(".@"));
    if (locale.empty() || locale == "C" || locale == "POSIX") return "en";
    auto sep = locale.find_first_of("_-");
    std::string lang = toLower(locale.substr(0, sep));
    if (lang == "zh" && sep != std::string_view::npos) return lang + "-" + toUpper(locale.substr(sep + 1));
    return lang;
}

RuntimeFacts::RuntimeFacts() {
    reset();
}

void RuntimeFacts::reset() {
    platform_ = PlatformKind::Linux;
    const char* dbg = std::getenv("VORNA_DEBUGGER");
    debugger_ = dbg && std::string_view(dbg) == "1";
    const char* loc = nullptr;
    // The first variable that is set and not empty wins, so an empty LC_ALL does not hide LANG.
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(var);
        if (v && *v) {
            loc = v;
            break;
        }
    }
    language_ = languageFromLocale(loc ? loc : "");
    dpi_ = 96;
    screen_.reset();
    interfaces_.reset();
    // A simulated phone's network: "wlan0,rmnet0:down" (name, and ":down" when inactive).
    if (const char* list = std::getenv("VORNA_NETWORK_INTERFACES")) {
        std::vector<NetworkInterfaceInfo> out;
        std::string_view rest(list);
        while (!rest.empty()) {
            size_t comma = rest.find(',');
            std::string_view item = rest.substr(0, comma);
            rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
            bool down = item.ends_with(":down");
            if (down) item.remove_suffix(5);
            if (!item.empty()) out.push_back({std::string(item), std::string(item), !down});
        }
        // A variable that is set but empty still stores a list, so networkInterfaces() reports
        // none instead of asking the system.
        interfaces_ = std::move(out);
    }
}

void RuntimeFacts::apply(const RuntimeOptions& o) {
    // Starting from the baseline keeps options of an earlier call from lingering.
    reset();
    if (o.platform) platform_ = *o.platform;
    if (o.language) language_ = *o.language;
    if (o.dpi) dpi_ = *o.dpi;
    if (o.screen) screen_ = *o.screen;
}

std::string RuntimeFacts::versionString() const {
    return platformCode() + " " + std::to_string(kMajor) + "," + std::to_string(kMinor) + "," +
           std::to_string(kBuild) + "," + std::to_string(kRevision);
}

ScreenSize RuntimeFacts::fullScreenSize() const {
    if (screen_) return *screen_;
    if (auto w = Platform::instance().window()) {
        Rectangle s = w->screenBounds();
        return ScreenSize{int(s.width), int(s.height)};
    }
    return ScreenSize{1920, 1080};
}

std::string RuntimeFacts::os() const {
    utsname u{};
    std::string host = ::uname(&u) == 0 ? std::string(u.sysname) + " " + u.release : "Linux";
    switch (platform_) {
    case PlatformKind::Linux:
        return host;
    case PlatformKind::Windows:
        return "Windows (simulated on " + host + ")";
    case PlatformKind::Mac:
        return "Mac OS (simulated on " + host + ")";
    case PlatformKind::Android:
        return "Android (simulated on " + host + ")";
    case PlatformKind::Ios:
        return "iPhone OS (simulated on " + host + ")";
    }
    return host;
}

std::string RuntimeFacts::applicationVersion() const {
    auto trim = [](std::string s) {
        size_t b = s.find_first_not_of(" \t\r\n");
        size_t e = s.find_last_not_of(" \t\r\n");
        return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
    };
    try {
        auto txt = FileRef::install("version.txt");
        if (txt.exists()) {
            std::string v = trim(txt.readText(256));
            // Trimming came first, so leading blank lines do not count: "\n2.1\nbuild 7" gives
            // "2.1".
            v = v.substr(0, v.find_first_of("\r\n"));
            if (!v.empty()) return v;
        }
        auto xml = FileRef::install("application.xml");
        if (xml.exists()) {
            std::string doc = xml.readText(1 << 20);
            auto b = doc.find("<versionNumber>");
            auto e = doc.find("</versionNumber>");
            if (b != std::string::npos && e != std::string::npos && e > b) {
                // 15 is the length of the opening tag: with tags at 10 and 30, this takes 5
                // characters from 25.
                std::string v = trim(doc.substr(b + 15, e - b - 15));
                if (!v.empty()) return v;
            }
        }
    } catch (const Error&) {
    }
    // Also the answer when a read raises Error: one try covers both files, so an Error from
    // version.txt skips application.xml too.
    return "1.0.0";
}

std::vector<NetworkInterfaceInfo> RuntimeFacts::networkInterfaces() const {
    if (interfaces_) return *interfaces_;
    std::vector<NetworkInterfaceInfo> out;
    ifaddrs* list = nullptr;
    // A failed query looks the same to the caller as a machine without interfaces.
    if (::getifaddrs(&list) != 0) return out;
    std::map<std::string, bool> seen; // one entry per interface, in name order
    for (ifaddrs* a = list; a; a = a->ifa_next) {
        if (!a->ifa_name || (a->ifa_flags & IFF_LOOPBACK)) continue;
        bool active = (a->ifa_flags & IFF_UP) && (a->ifa_flags & IFF_RUNNING);
        // The system lists an interface once per address, so one active record is enough to mark
        // the name active.
        seen[a->ifa_name] = seen[a->ifa_name] || active;
    }
    ::freeifaddrs(list);
    // The map holds its own copies of the names, so it outlives the freed list.
    for (auto& [name, active] : seen)
        out.push_back({name, name, active});
    return out;
}

} // namespace rt

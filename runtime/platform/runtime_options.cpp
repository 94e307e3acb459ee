/*
 * Turns the words of the command line into a RuntimeOptions and maps platform values to and from
 * their text forms. The parser walks the words once, splits off an inline "=value" and hands each
 * value to a check that either returns it converted or leaves through bad(). The first bad word
 * therefore ends parsing with an ArgumentError, and the caller gets no half-filled options. Paths
 * are stored as given: nothing here opens a file or a directory.
 */
#include "runtime/platform/runtime_options.h"

#include "runtime/core/error.h"

#include <charconv>
#include <cmath>

namespace rt {

namespace {

[[noreturn]] void bad(const std::string& flag, const std::string& why) {
    throw ArgumentError(flag + ": " + why);
}

// Reads the whole text or fails: the end pointer must reach the last character, so "96dpi" is
// refused although 96 parses. std::from_chars ignores the locale, so the decimal mark is a point
// everywhere. It also accepts "inf" and "nan", which isfinite turns away.
double parseNumber(const std::string& flag, const std::string& text) {
    double v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(v))
        bad(flag, "\"" + text + "\" is not a number");
    return v;
}

// Parses one side of a WIDTHxHEIGHT pair; `whole` is quoted when the form is wrong, `text` when
// the size is out of range. A number too big for int fails in from_chars and so gets the form
// message, while "-5" parses and gets the range message.
int parseDimension(const std::string& flag, std::string_view text, const std::string& whole) {
    int v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty())
        bad(flag, "\"" + whole + "\" is not of the form WIDTHxHEIGHT");
    if (v < 1 || v > 16384) bad(flag, "sizes go from 1 to 16384, not " + std::string(text));
    return v;
}

std::string checkSite(const std::string& url) {
    std::string s = url;
    while (!s.empty() && s.back() == '/')
        s.pop_back();
    auto sep = s.find("://");
    std::string scheme = sep == std::string::npos ? "" : s.substr(0, sep);
    if (scheme != "http" && scheme != "https")
        bad("--site", "\"" + url + "\" is not an http or https address");
    // sep is a real position here: without "://" the scheme is empty and bad() has already thrown.
    std::string host = s.substr(sep + 3);
    if (host.empty()) bad("--site", "\"" + url + "\" has no host");
    // unsigned char keeps bytes above 0x7f from turning negative and being refused as control
    // characters.
    for (unsigned char c : host)
        if (c <= ' ' || c == '?' || c == '#' || c == '/' || c == 0x7f)
            bad("--site", "\"" + url + "\" must be a scheme and host only, with no path, query or blanks");
    return s;
}

} // namespace

// The match is exact and lower-case: "Linux" gives nullopt, which --platform turns into an error.
std::optional<PlatformKind> platformFromName(std::string_view name) {
    if (name == "windows") return PlatformKind::Windows;
    if (name == "mac") return PlatformKind::Mac;
    if (name == "linux") return PlatformKind::Linux;
    if (name == "android") return PlatformKind::Android;
    if (name == "ios") return PlatformKind::Ios;
    return std::nullopt;
}

const char* platformName(PlatformKind p) {
    switch (p) {
    case PlatformKind::Windows:
        return "windows";
    case PlatformKind::Mac:
        return "mac";
    case PlatformKind::Linux:
        return "linux";
    case PlatformKind::Android:
        return "android";
    case PlatformKind::Ios:
        return "ios";
    }
    // Reached only for a value outside the enumerators. The switch has no default, so a compiler
    // can warn when a new platform lacks its case.
    return "linux";
}

const char* platformCode(PlatformKind p) {
    switch (p) {
    case PlatformKind::Windows:
        return "WIN";
    case PlatformKind::Mac:
        return "MAC";
    case PlatformKind::Linux:
        return "LNX";
    case PlatformKind::Android:
        return "AND";
    case PlatformKind::Ios:
        return "IOS";
    }
    return "LNX";
}

// Written by hand, not built from the parser: a new option, platform name or limit such as the 10
// to 2000 of --dpi must be changed in both places.
std::string runtimeUsage() {
    return "usage: vorna [--site URL] [--storage-dir DIR] [--install-dir DIR] [--headless]\n"
           "             [--platform windows|mac|linux|android|ios] [--screen WxH] [--dpi N]\n"
           "             [--language CODE] [--trusted-key FILE] [--run-for SECONDS] [--screenshot-dir DIR]\n"
           "             [--input-script FILE]\n"
           "       vorna --verify-cache [--storage-dir DIR]\n"
           "       vorna --version | --help\n"
           "\n"
           "  --site URL             the game site's address, scheme and host only (default: the "
           "operator's)\n"
           "  --storage-dir DIR      the writable storage directory and its log (default: "
           "$XDG_DATA_HOME/vorna)\n"
           "  --install-dir DIR      the installation directory (default: share/vorna beside the program's "
           "bin/)\n"
           "  --headless             no window, even when there is a display\n"
           "  --platform NAME        run as on windows, mac, linux, android or ios\n"
           "  --screen WxH           the screen size in pixels, e.g. 2400x1080\n"
           "  --dpi N                the screen density, 10 to 2000\n"
           "  --language CODE        the language instead of the environment's, e.g. tr or zh-CN\n"
           "  --trusted-key FILE     also trust modules signed by this Ed25519 public key (PEM); may repeat\n"
           "  --run-for SECONDS      end the run after that many seconds\n"
           "  --screenshot-dir DIR   write the stage as PNG once a second and when the run ends\n"
           "  --input-script FILE    play timed clicks, keys and typing from FILE (also named PNGs, tree dumps,\n"
           "                         waits for what the stage or the log shows, and quit)\n"
           "  --verify-cache         check the device cache's copies, remove or repair what fails, and exit\n"
           "  --version              print the client and runtime versions and the trusted keys\n"
           "  --help, -h             print this help\n";
}

// When an option comes twice the later value replaces the earlier one, except that --trusted-key
// adds to its list. --help and --version only set a flag and parsing goes on, so a bad word after
// them still throws.
RuntimeOptions parseRuntimeOptions(std::span<const std::string> args) {
    RuntimeOptions o;
    for (size_t i = 0; i < args.size(); ++i) {
        std::string flag = args[i];
        std::optional<std::string> inlineValue;
        // Splits at the first '=', so "--input-script=a=b" gives the value "a=b". Words with a
        // single dash are not split: "-h=1" ends as an unknown option.
        if (auto eq = flag.find('='); flag.starts_with("--") && eq != std::string::npos) {
            inlineValue = flag.substr(eq + 1);
            flag.resize(eq);
        }
        // Taking the next word moves the loop's own index, so call this at most once per option. A
        // following word that starts with "--" counts as the next option; a value like that has to
        // be written inline.
        auto value = [&]() -> std::string {
            if (inlineValue) return *inlineValue;
            if (i + 1 >= args.size() || args[i + 1].starts_with("--")) bad(flag, "needs a value");
            return args[++i];
        };
        // "--storage-dir=" gets through value() with an empty string, which is caught here.
        // --site, --platform, --screen and --dpi do without it because their own checks refuse
        // empty text.
        auto nonEmpty = [&](std::string v) {
            if (v.empty()) bad(flag, "needs a value");
            return v;
        };
        if (flag == "--headless" || flag == "--help" || flag == "-h" || flag == "--version" ||
            flag == "--verify-cache") {
            // Only an inline value can be seen here; in "--headless yes" the word "yes" fails on
            // the next turn as an unknown option.
            if (inlineValue) bad(flag, "takes no value");
            if (flag == "--headless")
                o.headless = true;
            else if (flag == "--version")
                o.version = true;
            else if (flag == "--verify-cache")
                o.verifyCache = true;
            else
                o.help = true;
        } else if (flag == "--site") {
            o.site = checkSite(value());
        } else if (flag == "--storage-dir") {
            o.storageDir = nonEmpty(value());
        } else if (flag == "--install-dir") {
            o.installDir = nonEmpty(value());
        } else if (flag == "--screenshot-dir") {
            o.screenshotDir = nonEmpty(value());
        } else if (flag == "--input-script") {
            o.inputScript = nonEmpty(value());
        } else if (flag == "--trusted-key") {
            o.trustedKeys.emplace_back(nonEmpty(value()));
        } else if (flag == "--language") {
            std::string v = nonEmpty(value());
            for (unsigned char c : v)
                if (!std::isalnum(c) && c != '-' && c != '_')
                    bad(flag, "\"" + v + "\" is not a language code");
            o.language = v;
        } else if (flag == "--platform") {
            std::string v = value();
            o.platform = platformFromName(v);
            if (!o.platform) bad(flag, "\"" + v + "\" is not one of windows, mac, linux, android, ios");
        } else if (flag == "--screen") {
            std::string v = value();
            // For "2400x1080" the 'x' is at 4, giving 2400 and 1080. Only the first 'x' splits, so
            // "2400x1080x2" fails on its second part, "1080x2".
            auto x = v.find('x');
            if (x == std::string::npos) bad(flag, "\"" + v + "\" is not of the form WIDTHxHEIGHT");
            o.screen = ScreenSize{parseDimension(flag, std::string_view(v).substr(0, x), v),
                                  parseDimension(flag, std::string_view(v).substr(x + 1), v)};
        } else if (flag == "--dpi") {
            double d = parseNumber(flag, value());
            if (d < 10 || d > 2000) bad(flag, "must lie between 10 and 2000");
            o.dpi = d;
        } else if (flag == "--run-for") {
            double s = parseNumber(flag, value());
            if (s <= 0) bad(flag, "must be a positive number of seconds");
            o.runForSeconds = s;
        } else {
            bad(flag, "unknown option");
        }
    }
    return o;
}

RuntimeOptions parseRuntimeOptions(int argc, const char* const* argv) {
    std::vector<std::string> args;
    // Starts at 1 because argv[0] is the program name.
    for (int i = 1; i < argc; ++i)
        args.emplace_back(argv[i]);
    return parseRuntimeOptions(args);
}

} // namespace rt

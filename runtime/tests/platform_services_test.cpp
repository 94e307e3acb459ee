/*
 * Tests the platform services on the headless backend: option parsing, runtime facts, the window,
 * the system browser, the hosting-page bridge, the web view and the desktop backend loader. Parsed
 * options flow into process-wide singletons, and the tests read the results back from those.
 * Because Platform, RuntimeFacts and AppDirectories outlive a single test, several tests call
 * installHeadless() to start from defaults or to put them back. The web view tests drive a
 * loopback HTTP server through the event loop and judge navigation by the order of the events.
 */
#include "runtime/io/files.h"
#include "runtime/loop/event_loop.h"
#include "runtime/platform/desktop_backend_loader.h"
#include "runtime/platform/host_bridge.h"
#include "runtime/platform/platform.h"
#include "runtime/tests/support/http_test_server.h"
#include "runtime/tests/support/test_runtime.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <unistd.h>

namespace {

using rt::test::ScriptedResponse;

rt::RuntimeOptions parse(std::vector<std::string> args) {
    return rt::parseRuntimeOptions(args);
}

// Covers both ways of giving a value, "--site URL" and "--install-dir=/opt/v". The site loses its
// trailing slash, and a repeated --trusted-key adds to the list instead of replacing the earlier
// one.
TEST(RuntimeOptions, ProgramContractFlags) {
    auto o = parse({"--site",
                    "https://oyun.example.test/",
                    "--storage-dir",
                    "/tmp/s",
                    "--install-dir=/opt/v",
                    "--headless",
                    "--platform",
                    "android",
                    "--screen",
                    "2400x1080",
                    "--dpi",
                    "420",
                    "--language",
                    "pt-BR",
                    "--trusted-key",
                    "a.pub",
                    "--trusted-key",
                    "b.pub",
                    "--run-for",
                    "2.5",
                    "--screenshot-dir",
                    "shots",
                    "--version"});
    EXPECT_EQ(o.site, "https://oyun.example.test");
    EXPECT_EQ(o.storageDir, "/tmp/s");
    EXPECT_EQ(o.installDir, "/opt/v");
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.platform, rt::PlatformKind::Android);
    EXPECT_EQ(o.screen, (rt::ScreenSize{2400, 1080}));
    EXPECT_EQ(o.dpi, 420);
    EXPECT_EQ(o.language, "pt-BR");
    EXPECT_EQ(o.trustedKeys.size(), 2u);
    EXPECT_EQ(o.runForSeconds, 2.5);
    EXPECT_EQ(o.screenshotDir, "shots");
    EXPECT_TRUE(o.version);
    EXPECT_FALSE(o.help);

    // The second field is a fragment the error message must contain, so a rejection for the wrong
    // reason fails too.
    struct Bad {
        std::vector<std::string> args;
        std::string mentions;
    };
    // Near misses matter here: a capital X is no size separator, and "--storage-dir --headless"
    // must not take the next option as its directory.
    const Bad bad[] = {
        {{"--site"}, "--site: needs a value"},
        {{"--site", "ftp://x"}, "not an http or https address"},
        {{"--site", "http://x/path"}, "scheme and host only"},
        {{"--platform", "beos"}, "not one of windows"},
        {{"--screen", "1000X600"}, "WIDTHxHEIGHT"},
        {{"--screen", "0x600"}, "sizes go from 1"},
        {{"--screen", "10x"}, "WIDTHxHEIGHT"},
        {{"--dpi", "abc"}, "not a number"},
        {{"--run-for", "-1"}, "positive"},
        {{"--language", "en;rm"}, "not a language code"},
        {{"--headless=yes"}, "takes no value"},
        {{"--version=2"}, "takes no value"},
        {{"--storage-dir", "--headless"}, "needs a value"},
        {{"--frobnicate"}, "unknown option"},
    };
    for (auto& b : bad) {
        SCOPED_TRACE(b.mentions);
        try {
            parse(b.args);
            ADD_FAILURE() << "accepted";
        } catch (const rt::ArgumentError& e) {
            // Only ArgumentError counts as a refusal; an exception of an unrelated type leaves the
            // test and fails it.
            EXPECT_NE(e.message().find(b.mentions), std::string::npos) << e.message();
        }
    }
}

// The flags of the option lines of a text: "--name" words (and "-h") that start a line or,
// in the manual page, follow ".TP".
std::set<std::string> flagsIn(const std::string& text, bool manualPage) {
    std::set<std::string> flags;
    std::istringstream in(text);
    std::string line, previous;
    // In the help text option lines count from the start; in the manual page they count only under
    // the OPTIONS heading.
    bool inOptions = !manualPage;
    while (std::getline(in, line)) {
        if (manualPage) {
            std::string raw = line;
            // The manual page writes a hyphen as backslash and hyphen. Dropping the backslashes
            // turns "\-\-site" into "--site", the spelling in the help text.
            for (size_t at; (at = line.find("\\-")) != std::string::npos;)
                line.erase(at, 1);
            if (raw.starts_with(".SH")) inOptions = raw == ".SH OPTIONS";
            bool item = previous == ".TP";
            // Stored before the skip below, so a ".TP" line, which is itself skipped, still marks
            // the next line as an item.
            previous = raw;
            if (!inOptions || !item) continue;
        } else if (!line.starts_with("  -")) {
            continue;
        }
        std::istringstream words(line);
        for (std::string w; words >> w;) {
            // Removes trailing commas and quotes, so "-h," is stored as "-h" and matches in both
            // texts.
            while (!w.empty() && (w.back() == ',' || w.back() == '"'))
                w.pop_back();
            if (w.starts_with("--") || w == "-h") flags.insert(w);
        }
    }
    return flags;
}

TEST(RuntimeOptions, HelpManualPageAndParserAgree) {
    std::string help = rt::runtimeUsage();
    std::ifstream page(std::string(VORNA_SOURCE_DIR) + "/packaging/vorna.6");
    ASSERT_TRUE(page);
    std::string manual((std::istreambuf_iterator<char>(page)), std::istreambuf_iterator<char>());

    auto listed = flagsIn(help, false);
    // A lower bound keeps the comparison below from passing on two empty sets.
    EXPECT_GE(listed.size(), 14u);
    EXPECT_EQ(listed, flagsIn(manual, true));

    // Every option the help lists is one the parser takes, with a value where it names one.
    std::istringstream lines(help);
    for (std::string line; std::getline(lines, line);) {
        if (!line.starts_with("  -")) continue;
        std::istringstream words(line);
        std::string flag, arg;
        words >> flag >> arg;
        // For a line starting "-h, --help" this gives the flag "-h" and the word "--help", which
        // is no placeholder, so no value is passed.
        if (flag.ends_with(",")) flag.pop_back();
        // Maps the placeholder shown in the help to a value the parser accepts. An option with a
        // new placeholder gets no value here, so if it needs one the parse throws and the test
        // asks for a new sample.
        static const std::map<std::string, std::string> samples = {{"URL", "http://127.0.0.1:1"},
                                                                   {"DIR", "/tmp/d"},
                                                                   {"NAME", "ios"},
                                                                   {"WxH", "10x10"},
                                                                   {"N", "96"},
                                                                   {"CODE", "tr"},
                                                                   {"FILE", "k.pem"},
                                                                   {"SECONDS", "1"}};
        std::vector<std::string> args{flag};
        // The single-word lookup works because the placeholder directly follows the flag on the
        // help line.
        if (samples.count(arg)) args.push_back(samples.at(arg));
        SCOPED_TRACE(line);
        EXPECT_NO_THROW(parse(args));
    }
}

TEST(RuntimeFactsTest, DefaultsAndOverrides) {
    auto& facts = rt::RuntimeFacts::instance();
    rt::Platform::instance().installHeadless();
    EXPECT_EQ(facts.versionString(), "LNX 50,0,0,0");
    EXPECT_EQ(facts.fullScreenSize(), (rt::ScreenSize{1920, 1080}));
    // rfind with position 0 is a prefix test: the text must begin with "Linux ".
    EXPECT_EQ(facts.os().rfind("Linux ", 0), 0u);

    // Installing with options replaces the defaults checked above, so platform, screen, density
    // and language must all change together.
    rt::Platform::instance().installHeadless(
        parse({"--platform", "ios", "--screen", "2532x1170", "--dpi", "460", "--language", "ja"}));
    EXPECT_EQ(facts.versionString(), "IOS 50,0,0,0");
    EXPECT_TRUE(facts.isMobile());
    EXPECT_FALSE(facts.supportsNativeWindows());
    EXPECT_EQ(facts.fullScreenSize(), (rt::ScreenSize{2532, 1170}));
    EXPECT_EQ(facts.screenDpi(), 460);
    EXPECT_EQ(facts.language(), "ja");
    for (auto [p, code] :
         {std::pair{"windows", "WIN"}, {"mac", "MAC"}, {"linux", "LNX"}, {"android", "AND"}}) {
        // apply() changes the facts alone, without installing a new headless platform for each
        // code.
        facts.apply(parse({"--platform", p}));
        EXPECT_EQ(facts.versionString().substr(0, 4), std::string(code) + " ");
    }
    // Puts the defaults back; otherwise the last platform of the loop, android, would stay in the
    // shared facts.
    rt::Platform::instance().installHeadless();

    EXPECT_EQ(rt::languageFromLocale("tr_TR.UTF-8"), "tr");
    // The region is kept for Chinese, where it changes the language code, but dropped for tr_TR.
    // The "C" locale and an empty one fall back to English.
    EXPECT_EQ(rt::languageFromLocale("zh_TW.UTF-8"), "zh-TW");
    EXPECT_EQ(rt::languageFromLocale("C"), "en");
    EXPECT_EQ(rt::languageFromLocale(""), "en");

    for (auto& i : facts.networkInterfaces())
        EXPECT_NE(i.name, "lo");
    // An explicit list replaces the one from the system, which makes the result independent of the
    // machine's own interfaces.
    facts.setNetworkInterfaces(std::vector<rt::NetworkInterfaceInfo>{{"wlan0", "wlan0", true}});
    EXPECT_EQ(facts.networkInterfaces().at(0).name, "wlan0");
    facts.reset();
}

TEST(RuntimeFactsTest, ApplicationVersionFromTheInstallationDirectory) {
    namespace fs = std::filesystem;
    // The process id in the name keeps test processes running at the same time out of each other's
    // directory.
    fs::path dir = fs::temp_directory_path() / ("vorna-facts-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    rt::AppDirectories::instance().setInstall(dir);
    auto& facts = rt::RuntimeFacts::instance();
    // The sources are added from weakest to strongest: no file gives 1.0.0, application.xml
    // overrides that, and version.txt overrides both. Each step asks again after writing, so an
    // answer remembered from before the write would fail.
    EXPECT_EQ(facts.applicationVersion(), "1.0.0");
    {
        std::FILE* f = std::fopen((dir / "application.xml").c_str(), "w");
        std::fputs("<application><versionNumber> 2.3.14 </versionNumber></application>", f);
        std::fclose(f);
    }
    EXPECT_EQ(facts.applicationVersion(), "2.3.14");
    {
        std::FILE* f = std::fopen((dir / "version.txt").c_str(), "w");
        // Only the first line counts, and its carriage return must not end up in the version.
        std::fputs("2.4.0\r\nrest", f);
        std::fclose(f);
    }
    EXPECT_EQ(facts.applicationVersion(), "2.4.0");
    fs::remove_all(dir);
}

TEST(HeadlessWindowTest, FrameAndTaskBarMakeTheShellsWindowRulesTestable) {
    rt::HeadlessWindow w(1366, 768);
    int resizes = 0;
    w.addEventListener("resize", [&](rt::Event&) { ++resizes; });
    // frame = window size - stage size
    EXPECT_EQ(w.width() - w.stageWidth(), 8);
    EXPECT_EQ(w.height() - w.stageHeight(), 32);
    EXPECT_EQ(w.stageWidth(), 1000);
    EXPECT_EQ(w.stageHeight(), 600);
    auto vis = w.visibleScreenBounds();
    // The task bar takes 40 of the 768 rows and none of the width.
    EXPECT_EQ(vis.height, 728);
    EXPECT_EQ(vis.width, 1366);

    // The bounds include the frame: 1208 - 8 gives a stage width of 1200. Position and size change
    // in one call, which must send one resize event.
    w.setBounds(rt::Rectangle(100, 50, 1208, 832));
    EXPECT_EQ(resizes, 1);
    EXPECT_EQ(w.stageWidth(), 1200);
    EXPECT_FALSE(w.visible());
    EXPECT_TRUE(w.activate());
    EXPECT_TRUE(w.visible() && w.active());
    EXPECT_TRUE(w.maximize());
    EXPECT_TRUE(w.maximized());
    // A maximized window fills the visible area, 728 high, rather than the whole 768 of the
    // screen.
    EXPECT_EQ(w.bounds().height, 728);
    // These switches let a test play a window system that says no; the calls then report false
    // instead of throwing.
    w.refuseActivation = true;
    w.refuseMaximize = true;
    EXPECT_FALSE(w.activate());
    EXPECT_FALSE(w.maximize());
}

TEST(SystemBrowser, OnlyHttpAddressesAreOpenedAndHeadlessRecordsThem) {
    rt::Platform::instance().installHeadless();
    rt::openInBrowser("https://oyun.example.test/indir/vorna-2.0.exe");
    // The list mixes other schemes, an address without a host, blanks and a line break, and text
    // that a launcher program could read as an option.
    for (const char* bad : {"file:///etc/passwd", "javascript:alert(1)", "http://", "https://a b", "xdg-open",
                            "-e http://x", "http://x\n"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(rt::openInBrowser(bad), rt::SecurityError);
    }
    // The recorder holds just the first address, so the refused ones were stopped before reaching
    // the browser.
    EXPECT_EQ(rt::Platform::instance().recordingBrowser()->opened,
              (std::vector<std::string>{"https://oyun.example.test/indir/vorna-2.0.exe"}));
}

// Without a hosting page the bridge reports itself unavailable and has a null object id. Calls and
// callback registration throw instead of doing nothing, and call() carries error number 2067.
TEST(HostBridgeTest, NoHostingPage) {
    EXPECT_FALSE(rt::HostBridge::available());
    EXPECT_TRUE(rt::HostBridge::objectID().isNull());
    try {
        rt::HostBridge::call("getUser", rt::Value());
        FAIL();
    } catch (const rt::Error& e) {
        EXPECT_EQ(e.number(), 2067);
    }
    EXPECT_THROW(rt::HostBridge::addCallback("cb", rt::Value()), rt::Error);
}

// Gives each web view test a running event loop, its own loopback server and a freshly installed
// headless platform. The no_proxy setting keeps requests to that server from going through a
// proxy.
struct WebViewTest : ::testing::Test {
    rt::test::TestRuntime runtime;
    rt::EventLoop& loop = runtime.loop();
    rt::test::HttpTestServer server;
    static void SetUpTestSuite() { ::setenv("no_proxy", "127.0.0.1,localhost", 1); }
    void SetUp() override {
        rt::Platform::instance().installHeadless();
    }
};

TEST_F(WebViewTest, EveryRedirectHopIsAnnouncedAndTheGamePageCanBeCaught) {
    server.route("/giris.jsp", ScriptedResponse{.body = "<form>login</form>"});
    server.route("/login", ScriptedResponse{.status = 302,
                                            .headers = {{"Location", "/client/game.jsp?user=ada&key=k1"}}});
    server.route("/client/game.jsp", ScriptedResponse{.body = "game"});
    auto view = rt::Platform::instance().createWebView();
    auto headless = std::dynamic_pointer_cast<rt::HeadlessWebView>(view);
    ASSERT_TRUE(headless);
    std::vector<std::string> log;
    // Read by the listener on each event, so the same listener first cancels the game page and
    // later lets it through.
    bool catchGame = true;
    view->addEventListener("locationChanging", [&](rt::Event& e) {
        auto& l = static_cast<rt::LocationChangeEvent&>(e);
        log.push_back("changing " + l.location.substr(l.location.find('/', 8)));
        if (catchGame && l.location.find("/client/game.jsp?") != std::string::npos) e.preventDefault();
    });
    view->addEventListener("locationChange", [&](rt::Event& e) {
        auto& l = static_cast<rt::LocationChangeEvent&>(e);
        log.push_back("change " + l.location.substr(l.location.find('/', 8)));
    });
    view->setViewPort(rt::Rectangle(0, 0, 1000, 600));
    view->loadURL(server.url("/giris.jsp"));
    // loadURL() only starts the navigation; events arrive once the loop runs, so listeners are not
    // called from inside it.
    EXPECT_TRUE(log.empty());
    ASSERT_TRUE(loop.runUntil([&] { return log.size() == 2; }));
    EXPECT_EQ(headless->pageText(), "<form>login</form>");

    auto vars = std::make_shared<rt::HttpVariables>();
    vars->setVariable("user", "ada");
    headless->submitForm(server.url("/login"), vars);
    // Five entries are the two from the first page, two for /login, and the "changing" of the
    // redirect target, which is cancelled there.
    ASSERT_TRUE(loop.runUntil([&] { return log.size() == 5; }));
    // Keeps the loop running a little longer, so that a wrongly sent sixth event would have time
    // to show up in the log.
    loop.runUntil([] { return false; }, 100);
    EXPECT_EQ(log, (std::vector<std::string>{"changing /giris.jsp", "change /giris.jsp", "changing /login",
                                             "change /login", "changing /client/game.jsp?user=ada&key=k1"}));
    // The cancelled hop leaves the location at the last address that was committed.
    EXPECT_EQ(view->location(), server.url("/login"));
    EXPECT_EQ(server.requests().back().body, "user=ada");
    EXPECT_EQ(server.requestCount(), 2u) << "a cancelled navigation is never requested";

    // Not cancelled: the hop goes on; after dispose nothing more comes.
    catchGame = false;
    log.clear();
    view->loadURL(server.url("/login"));
    // Two hops with two events each make four entries.
    ASSERT_TRUE(loop.runUntil([&] { return log.size() == 4; }));
    EXPECT_EQ(log.back(), "change /client/game.jsp?user=ada&key=k1");
    view->loadURL(server.url("/giris.jsp"));
    // Disposed before the loop runs again, so not even the "changing" event of the load just
    // started may arrive.
    view->dispose();
    loop.runUntil([] { return false; }, 100);
    EXPECT_EQ(log.size(), 4u);
}

TEST_F(WebViewTest, ARedirectToALocalAddressIsRefused) {
    auto root = std::filesystem::temp_directory_path() / ("vorna-webview-" + std::to_string(::getpid()));
    rt::AppDirectories::instance().setStorage(root / "storage");
    rt::AppDirectories::instance().setInstall(root / "install");
    std::filesystem::create_directories(root / "storage");
    std::filesystem::create_directories(root / "install");
    // The target files really exist, so a redirect that was followed would find content to show; a
    // refusal cannot be confused with a missing file.
    std::ofstream(root / "storage" / "vorna-shell.log") << "private log";
    std::ofstream(root / "install" / "Loading-air.vmod") << "module bytes";
    // Covers both application schemes with different slash counts, one in capitals since scheme
    // names ignore case, and a plain file address.
    for (std::string target : {"app-storage://vorna-shell.log", "app-storage:/vorna-shell.log",
                               "app:/Loading-air.vmod", "APP:/Loading-air.vmod", "file:///etc/passwd"}) {
        SCOPED_TRACE(target);
        server.route("/jump", ScriptedResponse{.status = 302, .headers = {{"Location", target}}});
        auto view = rt::Platform::instance().createWebView();
        auto headless = std::dynamic_pointer_cast<rt::HeadlessWebView>(view);
        std::vector<std::string> seen;
        std::string error;
        view->addEventListener("locationChange",
                               [&](rt::Event& e) { seen.push_back(static_cast<rt::LocationChangeEvent&>(e).location); });
        view->addEventListener("error", [&](rt::Event& e) { error = static_cast<rt::ErrorEvent&>(e).text; });
        view->loadURL(server.url("/jump"));
        ASSERT_TRUE(loop.runUntil([&] { return !error.empty(); }));
        // Only the address that sent the redirect was committed; the local target never became the
        // location.
        EXPECT_EQ(seen, std::vector<std::string>{server.url("/jump")});
        EXPECT_EQ(headless->pageText().find("private"), std::string::npos);
        EXPECT_EQ(headless->pageText().find("module"), std::string::npos);
    }
    std::filesystem::remove_all(root);
}

TEST_F(WebViewTest, UnreachablePageSendsAnError) {
    auto view = rt::Platform::instance().createWebView();
    std::string error;
    view->addEventListener("error", [&](rt::Event& e) { error = static_cast<rt::ErrorEvent&>(e).text; });
    // Port 1 on loopback is expected to have no listener, so the connection is refused quickly and
    // without leaving the machine.
    view->loadURL("http://127.0.0.1:1/giris.jsp");
    ASSERT_TRUE(loop.runUntil([&] { return !error.empty(); }));
    // The error text must name the address that failed, so that a log line is enough to find the
    // page.
    EXPECT_NE(error.find("127.0.0.1:1/giris.jsp"), std::string::npos);
}

} // namespace

namespace {

TEST(StartUp, OptionsSetTheDirectoriesTheScreenAndTheFacts) {
    auto o = rt::parseRuntimeOptions(std::vector<std::string>{"--storage-dir", "/tmp/vorna-a",
                                                              "--install-dir", "/tmp/vorna-b", "--screen",
                                                              "1280x720", "--platform", "android"});
    // One call must carry the parsed options to three places: the directories, the headless window
    // and the runtime facts. The checks below read each of them separately.
    rt::applyRuntimeOptions(o);
    EXPECT_EQ(rt::AppDirectories::instance().install(), "/tmp/vorna-b");
    EXPECT_EQ(rt::FileRef::storage("x").nativePath(), "/tmp/vorna-a/x");
    EXPECT_EQ(rt::Platform::instance().window()->screenBounds().width, 1280);
    EXPECT_EQ(rt::RuntimeFacts::instance().platformCode(), "AND");
    // A phone runs full screen: the stage area is the whole screen, not a 1000 x 600 window.
    rt::Rectangle area = rt::Platform::instance().window()->stageArea();
    EXPECT_EQ(area.width, 1280);
    EXPECT_EQ(area.height, 720);
    // Returns to the default desktop setup, where the stage area is 1000 wide again; this also
    // keeps the android choice from reaching later tests.
    rt::Platform::instance().installHeadless();
    EXPECT_EQ(rt::Platform::instance().window()->stageArea().width, 1000);
    std::filesystem::remove_all("/tmp/vorna-a");
}

} // namespace

namespace {

// Looks for the fragment in the process's memory map, where a loaded shared library shows up by
// its path. It gives false if the map cannot be opened, and stops reading at the first match.
bool mapped(const char* fragment) {
    FILE* maps = std::fopen("/proc/self/maps", "r");
    if (!maps) return false;
    char line[4096];
    bool found = false;
    while (!found && std::fgets(line, sizeof line, maps))
        found = std::strstr(line, fragment) != nullptr;
    std::fclose(maps);
    return found;
}

} // namespace

TEST(DesktopBackendLoader, StaysHeadlessWithoutOpeningTheToolkit) {
    const char* savedDisplay = std::getenv("DISPLAY");
    // Copied because the pointer from getenv may no longer be valid once setenv or unsetenv
    // changes the environment.
    std::string saved = savedDisplay ? savedDisplay : "";
    // The backend is expected in a directory named vorna under its fixed file name.
    EXPECT_EQ(rt::desktopBackendPath().filename(), rt::kDesktopBackendFile);
    EXPECT_EQ(rt::desktopBackendPath().parent_path().filename(), "vorna");
    // Found beside the runtime library, though this program does not lie in bin/.
    EXPECT_TRUE(std::filesystem::exists(rt::desktopBackendPath())) << rt::desktopBackendPath();

    rt::RuntimeOptions headless;
    headless.headless = true;
    ::setenv("DISPLAY", ":99", 1);
    // The headless option wins even though a display is set.
    EXPECT_FALSE(rt::loadDesktopBackend(headless));
    // A display but no backend where it is looked for: headless, and said so.
    testing::internal::CaptureStderr();
    // The explicit path leads to a directory without a backend, so this load fails on the file and
    // not on the display.
    EXPECT_FALSE(rt::loadDesktopBackend(rt::RuntimeOptions{}, std::filesystem::path(VORNA_BINARY_DIR) / "nowhere" /
                                                                   rt::kDesktopBackendFile));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("staying headless"), std::string::npos);
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");
    // With neither an X11 nor a Wayland display named, the loader declines although the backend
    // file exists at its usual path.
    EXPECT_FALSE(rt::loadDesktopBackend(rt::RuntimeOptions{}));
    // Checked after all the attempts above: had one of them opened the backend, the toolkit would
    // still be likely to show in the memory map.
    EXPECT_FALSE(mapped("libgtk-3"));
    // Restored only if it was set before; otherwise the unsetenv above already left it as it was.
    if (savedDisplay) ::setenv("DISPLAY", saved.c_str(), 1);
}

/*
 * Runs the whole shell on a headless stage against a scripted HTTP site and judges it mostly by
 * its log file, the requests the site received and the display list. The usual path is startShell,
 * then onInvoke, which leads through the installed file check, the version list and the login page
 * to the loader module. A test places files in storage or install and changes routes before
 * starting, then runs the loop until an expected log line appears. Platform settings are
 * process-wide, so tests that change them put them back.
 */
#include "shell/main.h"
#include "shell/update_prompt.h"

#include "devicecache/vusk_pack.h"

#include "runtime/backend/headless/headless_stage.h"
#include "runtime/io/files.h"
#include "runtime/loop/event_loop.h"
#include "runtime/modules/application_info.h"
#include "runtime/modules/container.h"
#include "runtime/modules/module_trust.h"
#include "runtime/net/http.h"
#include "runtime/platform/platform.h"
#include "runtime/platform/runtime_facts.h"
#include "runtime/tests/modules_test_support.h"
#include "runtime/tests/support/http_test_server.h"
#include "runtime/tests/support/test_runtime.h"
#include "runtime/text/text_field.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// A shell on a headless stage, talking to a scripted game site.
struct ShellFixture : ::testing::Test {
    rt::test::TestRuntime runtime{{.temporaryInstall = true}};
    rt::EventLoop& loop = runtime.loop();
    rt::test::HttpTestServer site;
    // Both lie under the runtime's own temporary root, so a test may write and overwrite files
    // here freely.
    fs::path storage = runtime.storage(), install = runtime.root() / "install";
    std::unique_ptr<rt::HeadlessStage> screen;
    std::shared_ptr<shell::Main> main;

    void SetUp() override {
        // Older than the shell's 1.0.0, so by default no update prompt stands between the start
        // and the login page.
        site.route("/client/surum.txt", {.body = "linux 0.1 http://old\n"});
        // Stands for a finished sign-in: the login page redirects straight to the game page, whose
        // query carries the player's values. The key is a fixed word that tests can look for in
        // the log.
        site.route(
            "/giris.jsp",
            {.status = 302, .headers = {{"Location", "/client/game.jsp?user=ali&key=S3CRET&site=tr&p2=x"}}});
        site.route(
            "/test/giris.jsp",
            {.status = 302, .headers = {{"Location", "/client/game.jsp?user=ali&key=S3CRET&site=tr&p2=x"}}});
        site.route("/client/game.jsp", {.body = "<html>game</html>"});
        site.route("/client-error", {.status = 200});
        // A static that would otherwise carry the test channel over from an earlier test.
        shell::Main::testKanal = false;
    }
    void TearDown() override {
        // The device cache outlives a shell only in tests: its log belongs to this one.
        devicecache::VuskPack::forget();
        // A loaded loader module keeps the stage in its statics for the process's life; the
        // shell must still go, or its error listeners log the next test's errors twice.
        if (screen) screen->stage().removeChildren();
        main.reset();
        screen.reset();
    }
    // Puts a new shell on a new 1000 by 600 stage. It can be called repeatedly within a test once
    // main and screen have been reset; onInvoke is left to the caller, since some tests need only
    // the start.
    void startShell() {
        screen = std::make_unique<rt::HeadlessStage>(1000, 600);
        main = std::make_shared<shell::Main>(site.url("").substr(0, site.url("").size()));
        screen->stage().addChild(main);
        main->start();
    }
    // Reads the log file afresh and returns the messages without their time. "HH:MM:SS " takes
    // nine characters, so position 2 must be a colon and position 8 a blank, and the message
    // starts at 9.
    std::vector<std::string> logLines() {
        std::ifstream in(storage / "vorna-shell.log", std::ios::binary);
        std::vector<std::string> lines;
        std::string line;
        while (std::getline(in, line)) {
            if (!line.empty() && line[0] == '\t') continue; // the frames of a stack trace
            // A message with line breaks (a stack trace) ends its last line only.
            if (!line.empty() && line.back() == '\r') line.pop_back();
            EXPECT_EQ(line[2], ':');
            EXPECT_EQ(line[8], ' ');
            lines.push_back(line.substr(9));
        }
        return lines;
    }
    // True when a message starts with the prefix. It covers the whole file, so a line from an
    // earlier shell in the same storage counts as well.
    bool logged(const std::string& prefix) {
        for (auto& l : logLines())
            if (l.rfind(prefix, 0) == 0) return true;
        return false;
    }
    // The condition is never met, so the loop runs for the full wall time; used before checking
    // that something was not sent or logged.
    void settle(double wallMs = 300) {
        loop.runUntil([] { return false; }, wallMs);
    }
    // The bodies of the error reports the site received, in order of arrival.
    std::vector<nlohmann::json> reports() {
        std::vector<nlohmann::json> out;
        for (auto& r : site.requests())
            if (r.path == "/client-error") out.push_back(nlohmann::json::parse(r.body));
        return out;
    }
};

} // namespace

TEST_F(ShellFixture, StartsChecksSignsInAndHandsOff) {
    startShell();
    main->onInvoke();
    main->onInvoke(); // a second invocation changes nothing
    // With no loader module installed, the hand-off ends in this error, which makes it the last
    // line to wait for.
    ASSERT_TRUE(loop.runUntil([&] { return logged("UNCAUGHT: "); }, 5000));
    settle();
    // The device cache's own lines come in between as it starts.
    std::vector<std::string> lines = logLines();
    std::erase_if(lines, [](const std::string& l) { return l.rfind("VuskPack: ", 0) == 0; });
    ASSERT_GE(lines.size(), 8u);
    const std::string base = site.url("");
    EXPECT_EQ(lines[0], "shell start, log=" + (storage / "vorna-shell.log").string() + ", process " +
                            std::to_string(::getpid()));
    EXPECT_EQ(lines[1], "update check: this 1.0.0, server 0.1 (linux)");
    EXPECT_EQ(lines[2], "opening login page");
    EXPECT_EQ(lines[3], "web locationChanging: " + base + "/giris.jsp");
    EXPECT_EQ(lines[4], "web locationChange: " + base + "/giris.jsp");
    EXPECT_EQ(lines[5], "web locationChanging: " + base + "/client/game.jsp");
    // The game page is announced as changing but never as changed: the shell takes the values from
    // its address and goes on to the hand-off. The logged address ends before the query.
    EXPECT_EQ(lines[6], "login ok, user=ali site=tr");
    // No loader module installed: the error is logged and reported, the screen stays empty.
    EXPECT_EQ(lines[7].rfind("UNCAUGHT: IOError", 0), 0u) << lines[7];
    EXPECT_EQ(site.requests().size() > 0, true);
    auto sent = reports();
    // One uncaught error, one report, already carrying the name of the player who has just signed
    // in.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["user"], "ali");
    EXPECT_EQ(shell::Main::hesapAdi, "ali");
    // The web view is gone once the sign-in has succeeded.
    EXPECT_EQ(main->web(), nullptr);
    // The login page address carries the version and platform; the key never reaches the log.
    bool sawLogin = false;
    for (auto& r : site.requests())
        if (r.path == "/giris.jsp") sawLogin = r.query == "v=1.0.0&p=linux";
    EXPECT_TRUE(sawLogin);
    for (auto& l : lines)
        EXPECT_EQ(l.find("S3CRET"), std::string::npos) << l;
}

TEST_F(ShellFixture, HandOffMirrorsStartParametersAndLoadsTheModule) {
    // The build's own loader module, signed with the development key.
    fs::copy_file(fs::path(VORNA_BINARY_DIR) / "app/share/vorna/Loading-air.vmod",
                  install / "Loading-air.vmod");
    // The installation needs the key files next to the module, and the module trust has to be
    // pointed at this directory before the shell starts, or the signature could not be checked
    // against them.
    fs::copy(fs::path(VORNA_BINARY_DIR) / "app/share/vorna/trusted-keys", install / "trusted-keys");
    rt::ModuleTrust::instance().setInstallationDirectory(install.string());
    // The file's presence is enough to choose the test channel: it is empty, yet the login page
    // and the config address below are both taken from under /test.
    std::ofstream(storage / "test-kanali.txt") << "";
    startShell();
    main->onInvoke();
    ASSERT_TRUE(loop.runUntil([&] { return logged("Loading.vmod initialised"); }, 5000));
    EXPECT_TRUE(logged("shell start, log=" + (storage / "vorna-shell.log").string() + ", process " +
                       std::to_string(::getpid()) + " TEST CHANNEL"));
    EXPECT_TRUE(logged("stage parameters mirrored: true"));
    EXPECT_TRUE(logged("Loading-air.vmod "));
    auto params = rt::applicationLoaderInfo()->parameters();
    // user and p2 come from the game page's query; logintype and config are not in it and are
    // added by the shell. rid was not in the query, so it must be absent and not just empty.
    EXPECT_EQ(params->get("user").toString(), "ali");
    EXPECT_EQ(params->get("logintype").toString(), "1");
    EXPECT_EQ(params->get("p2").toString(), "x");
    EXPECT_FALSE(params->has("rid"));
    EXPECT_EQ(params->get("config").toString(), site.url("/test/client/config.xml"));
    bool testLogin = false;
    for (auto& r : site.requests())
        testLogin |= r.path == "/test/giris.jsp";
    EXPECT_TRUE(testLogin);
    // The module host is the lowest child, beneath the status text.
    EXPECT_EQ(main->getChildAt(0), main->gameLoader());
    EXPECT_EQ(main->getChildIndex(main->status()), 1);
}

// The file is replaced between the check and the loading, and the shell must still start the
// module it checked. That only works if the checked bytes are kept and the file is not read a
// second time.
TEST_F(ShellFixture, TheHandOffLoadsTheModuleTheCheckVerified) {
    fs::copy(fs::path(VORNA_BINARY_DIR) / "app/share/vorna/trusted-keys", install / "trusted-keys");
    rt::ModuleTrust::instance().setInstallationDirectory(install.string());
    {
        // The stored (scrambled) form of the build's loader module.
        std::ifstream in(fs::path(VORNA_BINARY_DIR) / "app/share/vorna/Loading-air.vmod", std::ios::binary);
        std::string module((std::istreambuf_iterator<char>(in)), {});
        // Installed in scrambled form here, where the test above copies the plain container, so
        // both forms are seen to load.
        rt::Bytes scrambled = rt::scrambleContainer(rt::Bytes(module.begin(), module.end()));
        std::ofstream(install / "Loading-air.vmod", std::ios::binary)
            .write(reinterpret_cast<const char*>(scrambled.data()), std::streamsize(scrambled.size()));
    }
    // The login page takes a while: time for the file to change after the check.
    site.route("/giris.jsp", {.status = 302,
                              .headers = {{"Location", "/client/game.jsp?user=ali&key=S3CRET&site=tr"}},
                              .delayMs = 300});
    startShell();
    main->onInvoke();
    ASSERT_TRUE(loop.runUntil([&] { return logged("opening login page"); }, 5000));
    // The log line shows that the check is over, and the 300 ms answer of the login page leaves
    // time for this write before the hand-off.
    std::ofstream(install / "Loading-air.vmod", std::ios::binary) << "changed after the check";
    // Waits for success or failure alike, so a broken hand-off fails at once and not after five
    // seconds.
    ASSERT_TRUE(loop.runUntil([&] { return logged("Loading.vmod initialised") || logged("loader io error"); }, 5000));
    EXPECT_TRUE(logged("Loading.vmod initialised"));
    EXPECT_FALSE(logged("installed file check failed"));
}

TEST_F(ShellFixture, SixUncaughtErrorsGiveFiveReports) {
    startShell();
    std::string shared(200, 'x');
    // Two messages that differ only after 200 equal characters; both must still be logged on their
    // own.
    const char* tails[] = {"a", "b"};
    for (auto* t : tails)
        loop.callLater(1, [&shared, t] { throw rt::Error(shared + t); });
    for (int i = 0; i < 6; ++i)
        loop.callLater(2, [i] { throw rt::RangeError("error " + std::to_string(i)); });
    loop.advance(10);
    settle();
    int uncaught = 0;
    for (auto& l : logLines())
        uncaught += l.rfind("UNCAUGHT: ", 0) == 0;
    // The two long errors and the six numbered ones are all logged, 2 + 6 = 8, while the reports
    // stop at five. The six alone are distinct, so the limit is reached however the long pair is
    // counted.
    EXPECT_EQ(uncaught, 8);
    EXPECT_EQ(reports().size(), 5u);
    // Nobody has signed in yet, so the user is empty.
    EXPECT_EQ(reports()[0]["user"], "");
}

TEST_F(ShellFixture, UpdatePromptOpensTheBrowserAndGoesOnOnce) {
    // Newer than 1.0.0, so the prompt comes up and the login page has to wait for an answer.
    site.route("/client/surum.txt", {.body = "linux 2.0 http://dl.example/vorna.deb\n"});
    startShell();
    main->onInvoke();
    ASSERT_TRUE(loop.runUntil([&] { return main->prompt() != nullptr; }, 5000));
    auto prompt = main->prompt();
    EXPECT_TRUE(logged("update prompt shown: 2.0"));
    // Line breaks in a text field's text are read back as carriage returns.
    EXPECT_EQ(prompt->headline()->text(),
              "Yeni sürüm hazır: 2.0\r(sizdeki: 1.0.0)\r\rHaritalar ve pencereler daha hızlı açılır.");
    loop.advance(10000); // no time-out while the prompt is up
    EXPECT_FALSE(logged("opening login page"));

    // Takes the middle of a button's bounds, so the clicks go through the stage's hit testing as a
    // player's would and do not depend on the prompt's layout.
    auto centre = [&](const std::shared_ptr<rt::Sprite>& b) {
        rt::RectF r = b->getBounds(nullptr);
        return rt::PointF{r.x + r.width / 2, r.y + r.height / 2};
    };
    rt::PointF d = centre(prompt->downloadButton());
    screen->click(d.x, d.y);
    // A second click opens the address again: downloading neither closes the prompt nor disables
    // its button.
    screen->click(d.x, d.y);
    auto browser = rt::Platform::instance().recordingBrowser();
    EXPECT_EQ(browser->opened,
              (std::vector<std::string>{"http://dl.example/vorna.deb", "http://dl.example/vorna.deb"}));
    EXPECT_EQ(prompt->note()->text(), shell::UpdatePrompt::DOWNLOAD_NOTE);

    rt::PointF l = centre(prompt->laterButton());
    screen->click(l.x, l.y);
    // Only the later button takes the prompt down, and the login page follows without a further
    // invocation.
    EXPECT_EQ(prompt->parent(), nullptr);
    EXPECT_TRUE(logged("opening login page"));
}

TEST_F(ShellFixture, WindowFileTamMaximisesOverTheVisibleScreen) {
    // Written before the start, because the window is already expected in place right after it,
    // without onInvoke.
    std::ofstream(storage / "pencere.txt") << "tam";
    startShell();
    auto window = rt::Platform::instance().headlessWindow();
    EXPECT_EQ(window->bounds(), window->visibleScreenBounds());
    EXPECT_TRUE(window->maximized());
    EXPECT_TRUE(window->active());
}

TEST_F(ShellFixture, AModifiedInstalledModuleKeepsTheLoginPageClosed) {
    fs::copy(fs::path(VORNA_BINARY_DIR) / "app/share/vorna/trusted-keys", install / "trusted-keys");
    rt::ModuleTrust::instance().setInstallationDirectory(install.string());
    {
        std::ifstream in(fs::path(VORNA_BINARY_DIR) / "app/share/vorna/Loading-air.vmod", std::ios::binary);
        std::string module((std::istreambuf_iterator<char>(in)), {});
        // Flips the lowest bit of the middle byte; the length stays the same, so only the
        // signature can tell the difference.
        module[module.size() / 2] ^= 0x01; // one flipped bit
        std::ofstream(install / "Loading-air.vmod", std::ios::binary) << module;
    }
    startShell();
    main->onInvoke();
    ASSERT_TRUE(loop.runUntil([&] { return logged("installed file check failed: "); }, 5000));
    // Gives a wrongly opened login page time to show up in the log before its absence is checked.
    settle();
    EXPECT_TRUE(logged("installed file check failed: Loading-air.vmod: bad signature"));
    EXPECT_FALSE(logged("opening login page"));
    EXPECT_EQ(main->web(), nullptr);
}

TEST_F(ShellFixture, ALongVersionListIsLoggedWithoutLayingOutTheHiddenStatusText) {
    std::string list;
    // The list names linux 2000 times, from 0.0 to 0.1999, all older than 1.0.0. Each entry leaves
    // a log line, far more than the 300 the status text keeps.
    for (int i = 0; i < 2000; ++i)
        list += "linux 0." + std::to_string(i) + " http://old\n";
    site.route("/client/surum.txt", {.body = list});
    startShell();
    main->onInvoke();
    ASSERT_TRUE(loop.runUntil([&] { return logged("opening login page"); }, 20000));
    EXPECT_TRUE(logged("update check: this 1.0.0, server 0.1999 (linux)"));
    const auto& kept = main->statusText()->lines();
    ASSERT_EQ(kept.size(), shell::StatusText::MAX_LINES);
    // The oldest kept line is still one of the version lines, so the early ones were dropped from
    // the front.
    EXPECT_NE(kept.front().find("update check: this 1.0.0, server 0."), std::string::npos);
    loop.advance(100);
    EXPECT_EQ(main->status()->text(), "") << "hidden: nothing is laid out";

    // Making the field visible is enough: a later frame puts the kept lines in, one carriage
    // return per line, with the newest among them.
    main->status()->setVisible(true);
    loop.advance(100);
    std::string shown = main->status()->text();
    EXPECT_EQ(std::count(shown.begin(), shown.end(), '\r'), long(shell::StatusText::MAX_LINES));
    EXPECT_NE(shown.find("opening login page"), std::string::npos);
}

TEST_F(ShellFixture, ATrustedModuleSignedForAnotherNameIsNotTheLoaderModule) {
    fs::copy(fs::path(VORNA_BINARY_DIR) / "app/share/vorna/trusted-keys", install / "trusted-keys");
    rt::ModuleTrust::instance().setInstallationDirectory(install.string());
    // The signature itself holds, as the message expected below shows, but it was made for another
    // module. Renaming a signed file to Loading-air.vmod must not make it the loader module.
    fs::copy(fs::path(VORNA_BINARY_DIR) / "test-modules/hello.vmod", install / "Loading-air.vmod");
    startShell();
    main->onInvoke();
    ASSERT_TRUE(loop.runUntil([&] { return logged("installed file check failed: "); }, 5000));
    EXPECT_TRUE(logged("installed file check failed: Loading-air.vmod: signed for another module name"));
    EXPECT_FALSE(logged("opening login page"));
}

TEST_F(ShellFixture, ALoginPageThatFailsOrNeverComesIsLogged) {
    // Each row has the login page's answer and the log line it must lead to. The last answer takes
    // 1500 ms, longer than the wall time waited below, so there the time-out has to speak first.
    struct Case {
        const char* what;
        rt::test::ScriptedResponse page;
        std::string line;
    } cases[] = {
        {"server error", {.status = 500, .body = "boom"}, "webview error: page answered HTTP 500"},
        {"empty body", {.body = ""}, "webview error: empty page"},
        {"no key", {.status = 302, .headers = {{"Location", "/client/game.jsp?user=ali&site=tr"}}},
         "game page without user or key: not started"},
        {"hanging", {.body = "late", .delayMs = 1500}, "login page: no answer after 10 s"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each page meets a shell started for the first time, over the same directories.
        rt::test::TestRuntime caseRuntime;
        auto& loop = caseRuntime.loop();
        // The new runtime is pointed back at the fixture's directories, since logged() reads the
        // log from there.
        rt::AppDirectories::instance().setStorage(storage);
        rt::AppDirectories::instance().setInstall(install);
        // Otherwise a line left by the case before could satisfy the wait for this one.
        fs::remove(storage / "vorna-shell.log");
        site.route("/giris.jsp", c.page);
        startShell();
        main->onInvoke();
        ASSERT_TRUE(loop.runUntil([&] { return logged("opening login page"); }, 5000));
        // Up to one second of wall time for the answers that really arrive; the hanging page uses
        // it up without a line.
        loop.runUntil([&] { return logged(c.line); }, 1000);
        // Moves loop time past the login time limit without waiting for it in real time.
        loop.advance(shell::Main::LOGIN_ANSWER_MS);
        EXPECT_TRUE(logged(c.line));
        // The shell goes before caseRuntime does at the end of the round, and TearDown then finds
        // nothing left to release.
        main.reset();
        screen.reset();
    }
}

TEST_F(ShellFixture, ALoaderModuleRefusedAfterTheInstalledFileCheckIsShownAndReported) {
    // A key of the test's own, whichever key signed the build.
    const modtest::KeyPair keys = modtest::makeKeyPair();
    // The key file has to be in place before the shell starts, or the check would refuse the
    // module and the loading would not be reached.
    fs::create_directories(install / "trusted-keys");
    std::ofstream(install / "trusted-keys" / "test.pem") << keys.publicPem;
    rt::ModuleTrust::instance().setInstallationDirectory(install.string());
    {
        // Rightly signed, so it passes the check, which verifies signatures only; what it
        // carries is no shared object, which only loading it finds out.
        const std::string& key = keys.privatePem;
        const std::string junk(4096, 'j');
        // Packed under the name the shell expects; with another name the check would already stop
        // it, as in the test for a foreign name.
        rt::Bytes module = rt::packContainer(
            std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(junk.data()), junk.size()), key,
            "Loading-air");
        std::ofstream(install / "Loading-air.vmod", std::ios::binary)
            .write(reinterpret_cast<const char*>(module.data()), std::streamsize(module.size()));
    }
    startShell();
    main->onInvoke();
    ASSERT_TRUE(loop.runUntil([&] { return logged("loader io error: "); }, 5000));
    settle();
    EXPECT_FALSE(logged("installed file check failed"));
    bool messageShown = false;
    // The message is looked for by its text among all children, so its place in the display list
    // does not matter.
    for (int i = 0; i < main->numChildren(); ++i)
        if (auto t = std::dynamic_pointer_cast<rt::TextField>(main->getChildAt(i)))
            messageShown = messageShown || t->text() == shell::Main::TAMPER_TEXT;
    EXPECT_TRUE(messageShown);
    auto sent = reports();
    ASSERT_EQ(sent.size(), 1u);
    // The refusal is reported to the site as well, so it does not stay on the player's screen
    // alone.
    EXPECT_NE(sent[0]["error"].get<std::string>().find("loader module refused"), std::string::npos);
}

TEST_F(ShellFixture, PhonesAreKeptAwakeForTheRunDesktopsAreNot) {
    for (auto kind : {rt::PlatformKind::Linux, rt::PlatformKind::Ios, rt::PlatformKind::Android}) {
        rt::RuntimeOptions options;
        options.platform = kind;
        // The platform is chosen before the shell starts, because the request to stay awake is
        // made during the start.
        rt::Platform::instance().installHeadless(options);
        startShell();
        EXPECT_EQ(rt::Platform::instance().keepAwakeRequested(), kind != rt::PlatformKind::Linux)
            << int(kind);
        main.reset();
        screen.reset();
    }
    // Back to the default platform for the tests that follow.
    rt::Platform::instance().installHeadless();
}

TEST_F(ShellFixture, DiagnosticsKeyOnlyOnADebuggingRuntimeWideDiagnosticsNotOnAndroid) {
    // False has to come first: both shells write to the same log file, and a line from the
    // debugging run would still be there for the other one.
    for (bool debugger : {false, true}) {
        rt::RuntimeFacts::instance().setDebugger(debugger);
        startShell();
        EXPECT_NE(main->wideDiag(), nullptr);
        // Key code 120 with Ctrl held, sent through the stage, so this also shows whether the
        // shell listens for it at all.
        screen->stage().keyDown(120, 0, {.ctrl = true});
        EXPECT_EQ(logged("DIAG titles: start"), debugger);
        main.reset();
        screen.reset();
    }
    rt::RuntimeFacts::instance().setDebugger(false);
    rt::RuntimeOptions options;
    options.platform = rt::PlatformKind::Android;
    // Installed anew with Android chosen before the shell is built, since the shell decides then
    // whether to create the wide diagnostics.
    rt::Platform::instance().installHeadless(options);
    startShell();
    EXPECT_EQ(main->wideDiag(), nullptr);
    rt::Platform::instance().installHeadless();
}

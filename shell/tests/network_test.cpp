/*
 * Checks error reporting and the update check over real HTTP against a local test server. The
 * fixture owns the runtime, its event loop and the server; a test routes a path, starts a request,
 * runs the loop until an effect shows, then compares requests, prompts and log lines. The update
 * check's outcome is gathered through callbacks that write into locals of the test. Time-outs are
 * reached by advancing the loop's virtual clock, so no test waits for them in real time.
 */
#include "shell/error_reporter.h"
#include "shell/update_check.h"

#include "runtime/loop/event_loop.h"
#include "runtime/net/http.h"
#include "runtime/tests/support/http_test_server.h"
#include "runtime/tests/support/test_runtime.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <set>

namespace {

// Members are built in order of declaration, so runtime must stay above loop, which refers into
// it.
struct ShellNetwork : ::testing::Test {
    rt::test::TestRuntime runtime;
    rt::EventLoop& loop = runtime.loop();
    rt::test::HttpTestServer server;
    std::vector<std::string> log;
    std::string base() { return server.url(""); }
    // Waits until no request is in flight, with a limit of 5000. The second run has a condition
    // that is never true, so it uses its whole 50 and gives callbacks queued by the last answer
    // time to run; checks that something did not happen depend on this.
    void settle() {
        loop.runUntil([] { return rt::httpStats().inFlight == 0; }, 5000);
        loop.runUntil([] { return false; }, 50);
    }
};

} // namespace

TEST_F(ShellNetwork, ReportsPostJsonTextAndStopAfterFive) {
    server.route("/client-error", {.status = 200});
    shell::ErrorReporter reporter(base(), {[] { return std::string("1.2.3"); }, "Linux 6.1", false});
    for (int i = 0; i < 6; ++i)
        reporter.report("error number " + std::to_string(i));
    // An empty text must send nothing. As the five-report limit is already used up here,
    // ReportLimiter's own test is the one that checks empty input separately.
    reporter.report(std::string(""));
    settle();
    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 5u);
    std::set<std::string> errors;
    for (auto& r : requests) {
        EXPECT_EQ(r.method, "POST");
        // The body is JSON although the header says plain text; both sides of that are fixed here.
        EXPECT_EQ(r.header("Content-Type"), "text/plain");
        auto body = nlohmann::json::parse(r.body);
        EXPECT_EQ(body["app"], "air");
        EXPECT_EQ(body["version"], "1.2.3");
        EXPECT_EQ(body["user"], "");
        errors.insert(body["error"]);
    }
    // Sent in parallel, so they may arrive in any order: the first five.
    EXPECT_EQ(errors, (std::set<std::string>{"error number 0", "error number 1", "error number 2",
                                             "error number 3", "error number 4"}));
}

TEST_F(ShellNetwork, ReportFailureIsSwallowed) {
    // Nothing is expected to listen on port 1 of the local machine, so the request fails. The
    // version function is null here, and a report must still go out.
    shell::ErrorReporter reporter("http://127.0.0.1:1", {nullptr, "os", true});
    int uncaught = 0;
    // The listener refers to the local counter, so it has to be removed before the test returns.
    auto id = rt::ErrorScope::root()->addListener([&](rt::UncaughtErrorEvent&) { ++uncaught; });
    reporter.report("lost");
    settle();
    EXPECT_EQ(uncaught, 0);
    // Counts the attempt, not the delivery: a failed report still uses one of the five.
    EXPECT_EQ(reporter.sent(), 1);
    rt::ErrorScope::root()->removeListener(id);
}

namespace {
struct Outcome {
    int continued = 0;
    std::vector<std::string> prompts;
    // Holds the continuation handed to the prompt, so that the test decides when the prompt is
    // closed.
    shell::UpdateCheck::Continuation dismiss;
};

// The callbacks keep references to log and out, so both must outlive the returned check. Callers
// declare out first, which makes it the last to be destroyed.
std::unique_ptr<shell::UpdateCheck> makeCheck(const std::string& base, std::vector<std::string>& log,
                                              Outcome& out, const char* own = "1.9") {
    return std::make_unique<shell::UpdateCheck>(
        base, "linux", own, [&log](const std::string& l) { log.push_back(l); },
        [&out](const std::string& v, const std::string& mine, const std::string& address,
               shell::UpdateCheck::Continuation next) {
            out.prompts.push_back(v + " " + mine + " " + address);
            out.dismiss = std::move(next);
        });
}
} // namespace

// With own version 1.9, the equal 1.9 line is logged and passed over, the windows line is skipped
// without a log line, and 1.10 wins because parts compare as numbers, 10 over 9.
TEST_F(ShellNetwork, UpdateCheckPromptsForTheFirstNewerLine) {
    server.route("/client/surum.txt",
                 {.body = "linux 1.9 http://old\nwindows 9 http://w\nlinux 1.10 http://new\r\n"});
    Outcome out;
    auto check = makeCheck(base(), log, out);
    check->checkUpdate([&] { ++out.continued; });
    loop.runUntil([&] { return !out.prompts.empty(); }, 5000);
    ASSERT_EQ(out.prompts, (std::vector<std::string>{"1.10 1.9 http://new"}));
    EXPECT_EQ(log, (std::vector<std::string>{"update check: this 1.9, server 1.9 (linux)",
                                             "update check: this 1.9, server 1.10 (linux)"}));
    EXPECT_NE(server.requests()[0].query.find("r="), std::string::npos);
    loop.advance(10000); // the prompt waits without limit: no time-out
    EXPECT_EQ(out.continued, 0);
    out.dismiss();
    EXPECT_EQ(out.continued, 1);
}

// Runs each answer that leads to no prompt, and expects one continuation and an exact log for
// each.
TEST_F(ShellNetwork, UpdateCheckGoesOnOnceWhateverHappens) {
    struct Case {
        const char* name;
        rt::test::ScriptedResponse response;
        std::vector<std::string> log;
    } cases[] = {
        {"nothing newer",
         {.body = "linux 1.9 http://same\n"},
         {"update check: this 1.9, server 1.9 (linux)"}},
        {"two fields only", {.body = "linux 2.0\n"}, {"update check: no line for linux"}},
        {"no line for this platform", {.body = "windows 9 http://w\n"}, {"update check: no line for linux"}},
        // Odd parts count as 0, and each line of the platform is logged: 1.0 is not newer.
        {"letters in the version",
         {.body = "linux 1.9b http://b\nlinux v3 http://v\n"},
         {"update check: this 1.9, server 1.9b (linux)", "update check: this 1.9, server v3 (linux)"}},
        {"a control character in the version",
         {.body = std::string("linux 9\x1b[2J http://x\n")},
         {"update check: version field refused (control characters or longer than 64)",
          "update check: no line for linux"}},
        {"missing list", {.status = 404}, {"update check: no surum.txt"}},
        {"reset", {.reset = rt::test::Reset::BeforeHeaders}, {"update check: no surum.txt"}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The log belongs to the fixture and would otherwise carry lines over from the case
        // before.
        log.clear();
        server.route("/client/surum.txt", c.response);
        Outcome out;
        auto check = makeCheck(base(), log, out);
        check->checkUpdate([&] { ++out.continued; });
        loop.runUntil([&] { return out.continued > 0; }, 5000);
        // 5000 passes the 4 s limit, so a timer still armed after the answer would fire here and
        // raise the count to 2.
        loop.advance(5000); // the time-out must not continue a second time
        EXPECT_EQ(out.continued, 1);
        EXPECT_TRUE(out.prompts.empty());
        EXPECT_EQ(log, c.log);
    }
}

TEST_F(ShellNetwork, UpdateListAfterTheTimeOutIsIgnored) {
    server.route("/client/surum.txt", {.body = "linux 9.9 http://new\n", .delayMs = 300});
    Outcome out;
    auto check = makeCheck(base(), log, out);
    check->checkUpdate([&] { ++out.continued; });
    loop.advance(4000); // virtual time: the answer is still on its way
    EXPECT_EQ(out.continued, 1);
    EXPECT_EQ(log, std::vector<std::string>{"update check: no answer in 4 s, going on"});
    // Now the delayed answer does arrive. It offers 9.9, newer than 1.9, yet must neither prompt
    // nor continue again.
    settle();
    EXPECT_TRUE(out.prompts.empty());
    EXPECT_EQ(out.continued, 1);
}

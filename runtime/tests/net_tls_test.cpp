// HTTPS against loopback servers with certificates of a CA made for the test: a valid
// certificate loads; a wrong host name and an untrusted issuer fail with their reason.
#include "runtime/loop/event_loop.h"
#include "runtime/net/http.h"
#include "runtime/tests/support/test_runtime.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <sstream>
#include <string>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Checks certificate verification end to end by loading one page from three loopback HTTPS ports
// and comparing the event sent with what was written to stderr. A child process serves the ports
// for the whole suite and reports its CA file and port numbers on one line of standard output. The
// fixture puts that CA file into the shared HTTP settings before a test and clears it afterwards.
// load() then runs the event loop until the loader reports success or failure, and returns event,
// body and stderr together.
extern char** environ;

namespace {

// tls_test_server.py in a child process; it ends when its standard input closes.
class TlsServers {
public:
    TlsServers() {
        std::string python = "/usr/bin/python3";
        std::string script = std::string(VORNA_SOURCE_DIR) + "/runtime/tests/support/tls_test_server.py";
        char* argv[] = {python.data(), script.data(), nullptr};
        int in[2], out[2];
        if (pipe(in) != 0 || pipe(out) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        // The child must not keep the write end of its own standard input, or it would never see
        // end of file when the destructor closes the parent's end.
        posix_spawn_file_actions_addclose(&actions, in[1]);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv, environ) != 0) pid_ = 0;
        posix_spawn_file_actions_destroy(&actions);
        close(in[0]);
        // With the parent's copy closed, a child that dies before printing gives the read below an
        // end of file instead of blocking it.
        close(out[1]);
        stdin_ = in[1];
        std::string line;
        char c;
        while (pid_ && read(out[0], &c, 1) == 1 && c != '\n')
            line += c;
        close(out[0]);
        std::istringstream words(line);
        words >> caFile >> valid >> wrongHost >> untrusted;
    }
    ~TlsServers() {
        if (stdin_ >= 0) close(stdin_);
        if (pid_ > 0) {
            int status = 0;
            // Polls for up to 100 x 50 ms, about 5 seconds, for the child to end by itself.
            for (int i = 0; i < 100 && waitpid(pid_, &status, WNOHANG) == 0; ++i)
                usleep(50000);
            // If the loop already reaped the child, this call returns -1 rather than 0, so no
            // signal goes to a process id that is no longer ours.
            if (waitpid(pid_, &status, WNOHANG) == 0) {
                kill(pid_, SIGKILL);
                waitpid(pid_, &status, 0);
            }
        }
    }
    // The untrusted port is the last word of the line, so a cut-off line such as "ca.pem 4001
    // 4002" leaves it 0 and counts as not ready.
    bool ready() const { return !caFile.empty() && untrusted > 0; }

    std::string caFile;
    int valid = 0, wrongHost = 0, untrusted = 0;

private:
    pid_t pid_ = 0;
    int stdin_ = -1;
};

struct Tls : ::testing::Test {
    rt::test::TestRuntime runtime;
    rt::EventLoop& loop = runtime.loop();
    static inline TlsServers* servers = nullptr;

    // The no_proxy entry keeps loopback requests away from a proxy named in the environment.
    static void SetUpTestSuite() {
        ::setenv("no_proxy", "127.0.0.1,localhost", 1);
        servers = new TlsServers;
    }
    static void TearDownTestSuite() {
        delete servers;
        servers = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(servers->ready()) << "the loopback HTTPS servers did not start";
        rt::httpSettings().caFile = servers->caFile;
    }
    void TearDown() override { rt::httpSettings().caFile.clear(); }

    struct Outcome {
        std::string event;
        std::string body;
        std::string stderrText;
    };
    Outcome load(int port) {
        Outcome out;
        auto loader = std::make_shared<rt::HttpLoader>();
        loader->addEventListener("complete", [&](rt::Event&) {
            out.event = "complete";
            out.body = loader->data.toString();
        });
        loader->addEventListener("ioError", [&](rt::Event& e) { out.event = static_cast<rt::ErrorEvent&>(e).text; });
        testing::internal::CaptureStderr();
        loader->load(std::make_shared<rt::HttpRequest>("https://127.0.0.1:" + std::to_string(port) + "/hello"));
        // EXPECT rather than ASSERT, since this method returns a value; it also lets a timed-out
        // load reach the line that ends the stderr capture.
        EXPECT_TRUE(loop.runUntil([&] { return !out.event.empty(); }, 20000));
        out.stderrText = testing::internal::GetCapturedStderr();
        return out;
    }
};

} // namespace

TEST_F(Tls, AValidCertificateLoadsAWrongHostAndAStrangeIssuerFailWithTheirReason) {
    Outcome ok = load(servers->valid);
    EXPECT_EQ(ok.event, "complete") << ok.stderrText;
    EXPECT_EQ(ok.body, "hello over tls");

    struct Case {
        const char* name;
        int port;
        const char* reason;
    };
    // Both failures send the same event text, so only the stderr fragment tells one cause from the
    // other.
    for (const Case& c : {Case{"wrong host name", servers->wrongHost, "subject name"},
                          Case{"untrusted issuer", servers->untrusted, "certificate problem"}}) {
        SCOPED_TRACE(c.name);
        Outcome failed = load(c.port);
        const std::string url = "https://127.0.0.1:" + std::to_string(c.port) + "/hello";
        EXPECT_EQ(failed.event, "Error #2032: Stream Error. URL: " + url);
        // The event's text is fixed; the reason is on stderr, with the address.
        EXPECT_NE(failed.stderrText.find("transfer of " + url + " failed"), std::string::npos) << failed.stderrText;
        EXPECT_NE(failed.stderrText.find(c.reason), std::string::npos) << failed.stderrText;
    }

    // Without the test CA the valid server is a stranger too: the system's store is used.
    rt::httpSettings().caFile.clear();
    Outcome system = load(servers->valid);
    EXPECT_NE(system.event, "complete");
    EXPECT_NE(system.stderrText.find("certificate problem"), std::string::npos) << system.stderrText;
}

/*
 * Tests rt::Socket over real loopback connections to a small line server. watched() builds a
 * socket whose connection events go into one list and whose data goes into one string, and each
 * test runs the loop until the part it waits for is there. Nothing may be delivered inside
 * connect() itself.
 */
#include "runtime/loop/event_loop.h"
#include "runtime/net/socket.h"
#include "runtime/tests/support/line_test_server.h"
#include "runtime/tests/support/test_runtime.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Answers each line with "echo <line>" and hangs up after the line "bye".
std::string echo(const std::string& line) {
    // The empty reply is what tells the server to hang up.
    return line == "bye" ? std::string() : "echo " + line + "\n";
}

struct SocketTest : ::testing::Test {
    rt::test::TestRuntime runtime{{.virtualClock = false}};
    rt::EventLoop& loop = runtime.loop();
    std::vector<std::string> events;
    std::string received;

    // The data listener holds a raw pointer, because a shared one would make the socket own itself
    // through its listener. Each event appends whatever has arrived, so a line may come in several
    // pieces.
    rt::SocketPtr watched() {
        auto s = std::make_shared<rt::Socket>();
        for (const char* type : {rt::Socket::CONNECT, rt::Event::CLOSE, rt::ErrorEvent::IO_ERROR})
            s->addEventListener(type, [this](rt::Event& e) { events.push_back(e.type()); });
        s->addEventListener(rt::Socket::SOCKET_DATA, [this, raw = s.get()](rt::Event&) { received += raw->readAll(); });
        return s;
    }
};

TEST_F(SocketTest, ConnectsExchangesLinesAndSeesThePeerHangUp) {
    rt::test::LineTestServer server(echo);
    auto s = watched();
    s->connect("127.0.0.1", server.port());
    EXPECT_FALSE(s->connected());
    EXPECT_TRUE(events.empty()) << "nothing is delivered inside connect()";
    ASSERT_TRUE(loop.runUntil([&] { return !events.empty(); }, 5000));
    EXPECT_EQ(events, std::vector<std::string>{"connect"});
    EXPECT_TRUE(s->connected());

    // Two lines in one send must still come back as two separate replies, in order.
    s->send("hello 1001\nping\n");
    ASSERT_TRUE(loop.runUntil([&] { return received.size() >= 22; }, 5000));
    EXPECT_EQ(received, "echo hello 1001\necho ping\n");

    s->send("bye\n");
    ASSERT_TRUE(loop.runUntil([&] { return events.size() == 2; }, 5000));
    EXPECT_EQ(events.back(), "close");
    EXPECT_FALSE(s->connected());
}

TEST_F(SocketTest, FailuresArriveAsOneIoErrorFromTheLoop) {
    const int closedPort = rt::test::closedLoopbackPort();
    struct Case {
        std::string host;
        int port;
    };
    // A port where nobody listens, an invalid port and a name that cannot be resolved must all
    // look the same to the caller.
    for (const Case& c : {Case{"127.0.0.1", closedPort}, Case{"127.0.0.1", 0}, Case{"no such host.invalid", 80}}) {
        events.clear();
        auto s = watched();
        s->connect(c.host, c.port);
        EXPECT_TRUE(events.empty()) << c.host;
        ASSERT_TRUE(loop.runUntil([&] { return !events.empty(); }, 5000)) << c.host;
        // Runs on for a while, so that a second error or a "close" after the first would be
        // caught.
        loop.runUntil([] { return false; }, 50);
        EXPECT_EQ(events, std::vector<std::string>{"ioError"}) << c.host << ":" << c.port;
        EXPECT_FALSE(s->connected());
    }
}

TEST_F(SocketTest, CloseSilencesEverything) {
    rt::test::LineTestServer server(echo);
    auto s = watched();
    s->connect("127.0.0.1", server.port());
    // Closed before the loop ran, so not even "connect" arrives. One's own close() reports no
    // "close" event either; the first test gets that from the peer hanging up.
    s->close();
    loop.runUntil([] { return false; }, 100);
    EXPECT_TRUE(events.empty());
    // Sending on a closed socket has no effect and does not throw.
    s->send("ignored\n");
    EXPECT_FALSE(s->connected());
}

} // namespace

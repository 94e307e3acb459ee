#include "runtime/loop/event_loop.h"
#include "runtime/net/socket.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>

namespace {

// A loopback listener on a free port that answers each line with "echo <line>" and
// hangs up after the line "bye".
struct EchoServer {
    int listener = -1;
    int port = 0;
    std::thread worker;

    EchoServer() {
        listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(listener, 4);
        socklen_t len = sizeof a;
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len);
        port = ntohs(a.sin_port);
        worker = std::thread([this] {
            int c = ::accept(listener, nullptr, nullptr);
            if (c < 0) return;
            std::string pending;
            char buf[256];
            for (ssize_t n; (n = ::recv(c, buf, sizeof buf, 0)) > 0;) {
                pending.append(buf, size_t(n));
                for (size_t nl; (nl = pending.find('\n')) != std::string::npos;) {
                    std::string line = pending.substr(0, nl);
                    pending.erase(0, nl + 1);
                    if (line == "bye") {
                        ::close(c);
                        return;
                    }
                    std::string reply = "echo " + line + "\n";
                    ::send(c, reply.data(), reply.size(), MSG_NOSIGNAL);
                }
            }
            ::close(c);
        });
    }
    ~EchoServer() {
        ::shutdown(listener, SHUT_RDWR);
        ::close(listener);
        worker.join();
    }
};

struct SocketTest : ::testing::Test {
    rt::EventLoop& loop = rt::EventLoop::instance();
    std::vector<std::string> events;
    std::string received;

    void SetUp() override {
        loop.useVirtualClock(false);
        loop.reset();
    }
    void TearDown() override { loop.reset(); }

    rt::SocketPtr watched() {
        auto s = std::make_shared<rt::Socket>();
        for (const char* type : {rt::Socket::CONNECT, rt::Event::CLOSE, rt::ErrorEvent::IO_ERROR})
            s->addEventListener(type, [this](rt::Event& e) { events.push_back(e.type()); });
        s->addEventListener(rt::Socket::SOCKET_DATA, [this, raw = s.get()](rt::Event&) { received += raw->readAll(); });
        return s;
    }
};

TEST_F(SocketTest, ConnectsExchangesLinesAndSeesThePeerHangUp) {
    EchoServer server;
    auto s = watched();
    s->connect("127.0.0.1", server.port);
    EXPECT_FALSE(s->connected());
    EXPECT_TRUE(events.empty()) << "nothing is delivered inside connect()";
    ASSERT_TRUE(loop.runUntil([&] { return !events.empty(); }, 5000));
    EXPECT_EQ(events, std::vector<std::string>{"connect"});
    EXPECT_TRUE(s->connected());

    s->send("hello 1001\nping\n");
    ASSERT_TRUE(loop.runUntil([&] { return received.size() >= 22; }, 5000));
    EXPECT_EQ(received, "echo hello 1001\necho ping\n");

    s->send("bye\n");
    ASSERT_TRUE(loop.runUntil([&] { return events.size() == 2; }, 5000));
    EXPECT_EQ(events.back(), "close");
    EXPECT_FALSE(s->connected());
}

TEST_F(SocketTest, FailuresArriveAsOneIoErrorFromTheLoop) {
    // A port nobody listens on: bind one, then close it.
    int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(probe, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(probe, reinterpret_cast<sockaddr*>(&a), &len);
    int closedPort = ntohs(a.sin_port);
    ::close(probe);

    struct Case {
        std::string host;
        int port;
    };
    for (const Case& c : {Case{"127.0.0.1", closedPort}, Case{"127.0.0.1", 0}, Case{"no such host.invalid", 80}}) {
        events.clear();
        auto s = watched();
        s->connect(c.host, c.port);
        EXPECT_TRUE(events.empty()) << c.host;
        ASSERT_TRUE(loop.runUntil([&] { return !events.empty(); }, 5000)) << c.host;
        loop.runUntil([] { return false; }, 50);
        EXPECT_EQ(events, std::vector<std::string>{"ioError"}) << c.host << ":" << c.port;
        EXPECT_FALSE(s->connected());
    }
}

TEST_F(SocketTest, CloseSilencesEverything) {
    EchoServer server;
    auto s = watched();
    s->connect("127.0.0.1", server.port);
    s->close();
    loop.runUntil([] { return false; }, 100);
    EXPECT_TRUE(events.empty());
    s->send("ignored\n");
    EXPECT_FALSE(s->connected());
}

} // namespace

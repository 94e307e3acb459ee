#pragma once
// A loopback TCP server for tests of line protocols: it listens on 127.0.0.1 on a free
// port, takes one connection on its own thread and answers each line the client sends
// with what `answer` returns for it (an empty answer hangs up).
//
//   rt::test::LineTestServer server([](const std::string& line) { return "echo " + line + "\n"; });
//   socket->connect("127.0.0.1", server.port());
#include <functional>
#include <string>
#include <thread>

namespace rt::test {

class LineTestServer {
public:
    using Answer = std::function<std::string(const std::string& line)>;
    explicit LineTestServer(Answer answer);
    ~LineTestServer();
    LineTestServer(const LineTestServer&) = delete;
    LineTestServer& operator=(const LineTestServer&) = delete;

    int port() const { return port_; }

private:
    void serve(Answer answer);
    int listener_ = -1;
    int port_ = 0;
    std::thread worker_;
};

// A loopback port that nobody listens on (bound, then closed again).
int closedLoopbackPort();

} // namespace rt::test

/*
 * Runs a line server for a single loopback connection. The constructor binds and listens before it
 * starts the thread, so a client can connect as soon as it returns. The thread collects bytes,
 * passes complete lines to the callback and sends the replies. The destructor joins that thread,
 * so a connected client has to hang up, or get an empty answer, before it can finish.
 */
#include "runtime/tests/support/line_test_server.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace rt::test {
namespace {

int boundLoopback(int& port) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    port = ntohs(a.sin_port);
    return fd;
}

} // namespace

LineTestServer::LineTestServer(Answer answer) {
    listener_ = boundLoopback(port_);
    ::listen(listener_, 4);
    worker_ = std::thread([this, answer = std::move(answer)] { serve(answer); });
}

LineTestServer::~LineTestServer() {
    // Wakes a thread still waiting in accept.
    ::shutdown(listener_, SHUT_RDWR);
    ::close(listener_);
    worker_.join();
}

void LineTestServer::serve(Answer answer) {
    int c = ::accept(listener_, nullptr, nullptr);
    if (c < 0) return;
    std::string pending;
    char buf[512];
    for (ssize_t n; (n = ::recv(c, buf, sizeof buf, 0)) > 0;) {
        pending.append(buf, size_t(n));
        // One read may hold several lines or part of one: "ab\ncd" answers "ab" and keeps "cd" for
        // later.
        for (size_t nl; (nl = pending.find('\n')) != std::string::npos;) {
            std::string reply = answer(pending.substr(0, nl));
            pending.erase(0, nl + 1);
            if (reply.empty()) {
                ::close(c);
                return;
            }
            ::send(c, reply.data(), reply.size(), MSG_NOSIGNAL);
        }
    }
    ::close(c);
}

int closedLoopbackPort() {
    int port = 0;
    ::close(boundLoopback(port));
    return port;
}

} // namespace rt::test

/*
 * Implements a non-blocking TCP client socket that reports through events. connect looks up the
 * host, starts connecting and stores a Connection, which the loop polls through collect and
 * dispatch. The first dispatch that finds it writable opens it; later ones send queued output and
 * read input until the peer ends or an error occurs. The Socket owns its Connection, and a
 * listener may destroy it during an event, so code that goes on afterwards first compares
 * connection_ with the connection it began with.
 */
#include "runtime/net/socket.h"

#include "runtime/events/error_scope.h"
#include "runtime/loop/event_loop.h"
#include "runtime/platform/runtime.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <set>

namespace rt {

namespace {
// Every connection of a runtime. Closed when the runtime stops its backends, so that no
// descriptor outlives the loop that polls it, whoever still holds its socket.
struct OpenConnections : RuntimeService {
    // Not owned: a connection enters itself when constructed and leaves when destroyed.
    std::set<Socket::Connection*> open;
    ~OpenConnections() override;
};
} // namespace

// One descriptor from connect() to close(); the loop polls it while it lives.
struct Socket::Connection final : IoSource {
    Socket* owner;
    // The scope that was current when connect ran; listeners are later run under it, though the
    // loop calls them.
    std::shared_ptr<ErrorScope> scope = ErrorScope::current();
    int fd = -1;
    bool open = false;
    // input holds bytes received but not yet read, output those accepted by send but not yet taken
    // by the system.
    std::string input, output;
    EventLoop::TimerId timer = 0;
    EventLoop& loop = EventLoop::instance();
    OpenConnections& registry = Runtime::current().service<OpenConnections>();

    explicit Connection(Socket* s) : owner(s) { registry.open.insert(this); }
    // Leaves the loop before closing the descriptor, so that the loop cannot poll a number the
    // system may already have given to something else.
    ~Connection() override {
        if (timer) loop.cancel(timer);
        loop.removeIoSource(this);
        if (fd >= 0) ::close(fd);
        registry.open.erase(this);
    }

    void watch() { loop.addIoSource(this); }

    // While connecting, writability is what tells the outcome. Once open it is asked for only with
    // output waiting, because an idle socket is nearly always writable and poll would return at
    // once.
    void collect(std::vector<pollfd>& fds, int&) override {
        short ev = POLLIN;
        if (!open || !output.empty()) ev |= POLLOUT;
        fds.push_back(pollfd{fd, ev, 0});
    }
    // Connecting, or bytes waiting to go out: a virtual clock must not jump past them.
    bool busy() const override { return !open || !output.empty(); }

    void dispatch(std::span<const pollfd> fds) override {
        if (fds.empty() || !fds[0].revents) return;
        // Events may close the socket and destroy this connection: keep the owner alive
        // and look the connection up again after each step.
        auto keep = std::static_pointer_cast<Socket>(owner->shared_from_this());
        Socket* s = owner;
        short re = fds[0].revents;
        if (!open) {
            int err = 0;
            socklen_t len = sizeof err;
            // SO_ERROR holds the result of the connect that was left in progress; zero means no
            // error was recorded.
            if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0) err = errno;
            if (err != 0 || (re & (POLLERR | POLLNVAL))) {
                s->fail(std::strerror(err ? err : ECONNREFUSED));
                return;
            }
            if (!(re & POLLOUT)) return;
            // Set before CONNECT goes out, so that its listener can already send. The timeout
            // covers connecting only, so the timer ends here.
            open = true;
            if (timer) EventLoop::instance().cancel(timer);
            timer = 0;
            s->emit(CONNECT);
            if (s->connection_.get() != this) return;
        }
        if (re & POLLOUT) {
            if (!flush()) return s->fail(std::strerror(errno));
        }
        if (re & (POLLIN | POLLHUP | POLLERR)) {
            char buf[16384];
            bool gotData = false, ended = false;
            // Reads until nothing is left. The limit applies to all unread input, not to one
            // burst, so a listener that does not call readAll reaches it in time.
            for (;;) {
                ssize_t n = ::recv(fd, buf, sizeof buf, 0);
                if (n > 0) {
                    input.append(buf, size_t(n));
                    gotData = true;
                    if (input.size() > MAX_BUFFERED_BYTES) return s->fail("too much unread input");
                    continue;
                }
                if (n == 0) ended = true;
                else if (errno == EINTR) continue;
                else if (errno != EAGAIN && errno != EWOULDBLOCK) return s->fail(std::strerror(errno));
                break;
            }
            // Data that came together with the end is announced before CLOSE. The event carries
            // the whole unread amount: 100 bytes left over and 50 new ones give 150.
            if (gotData) {
                runGuarded(scope, [&] {
                    s->dispatchEvent(std::make_shared<ProgressEvent>(SOCKET_DATA, double(input.size()), 0));
                });
                if (s->connection_.get() != this) return;
            }
            if (ended) {
                // Input that is still unread goes with the connection. From here on only s may be
                // used, which keep holds alive, and a CLOSE listener may connect again.
                s->connection_.reset(); // destroys this
                s->emit(Event::CLOSE);
            }
        }
    }

    // Sends what the peer takes now; false on a broken connection.
    bool flush() {
        while (!output.empty()) {
            // MSG_NOSIGNAL turns a write to a broken connection into an error instead of a SIGPIPE
            // that could end the process. A partial send is normal: if 4 of 10 bytes are taken,
            // the other 6 stay queued.
            ssize_t n = ::send(fd, output.data(), output.size(), MSG_NOSIGNAL);
            if (n > 0) {
                output.erase(0, size_t(n));
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            // A full send buffer is no failure; the rest waits for POLLOUT. On false the callers
            // read errno, so nothing may disturb it before they do.
            return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
        }
        return true;
    }
};

OpenConnections::~OpenConnections() {
    // Closing destroys the connection, which takes itself out of the set.
    while (!open.empty()) {
        Socket::Connection* c = *open.begin();
        c->owner->close();
        open.erase(c);
    }
}

Socket::Socket() = default;
// Defined here, where Connection is complete, because destroying connection_ needs its definition.
Socket::~Socket() = default;

// Drops any earlier connection without an event. The host lookup runs within this call, while the
// outcome of connecting arrives from the loop, even when connect succeeds at once.
void Socket::connect(const std::string& host, int port) {
    close();
    host_ = host;
    auto c = std::make_unique<Connection>(this);
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* found = nullptr;
    std::string service = std::to_string(port);
    std::string problem;
    if (port <= 0 || port > 65535) {
        problem = "bad port " + service;
    } else if (int r = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &found); r != 0 || !found) {
        problem = std::string("no address: ") + ::gai_strerror(r);
    } else {
        c->fd = ::socket(found->ai_family, found->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, found->ai_protocol);
        if (c->fd < 0) {
            problem = std::strerror(errno);
        } else {
            int one = 1;
            ::setsockopt(c->fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            if (::connect(c->fd, found->ai_addr, found->ai_addrlen) != 0 && errno != EINPROGRESS)
                problem = std::strerror(errno);
        }
    }
    // Freed only after connect, which reads the address out of this list.
    if (found) ::freeaddrinfo(found);
    // Stored even after a problem, so that the posted task can tell by the pointer whether this
    // attempt is still the current one, and fail finds its scope.
    connection_ = std::move(c);
    if (!problem.empty()) {
        // Reported from the loop like every other outcome.
        EventLoop::instance().post([weak = weak_from_this(), problem, raw = connection_.get()] {
            auto self = std::static_pointer_cast<Socket>(weak.lock());
            if (self && self->connection_.get() == raw) self->fail(problem);
        });
        return;
    }
    // raw may be stale by the time this runs, so it is used only after it has matched connection_.
    // timer is zeroed because it has fired and the destructor must not cancel it.
    connection_->timer = EventLoop::instance().callLater(timeout, [weak = weak_from_this(), raw = connection_.get()] {
        auto self = std::static_pointer_cast<Socket>(weak.lock());
        if (self && self->connection_.get() == raw) {
            raw->timer = 0;
            self->fail("timed out");
        }
    });
    connection_->watch();
}

bool Socket::connected() const {
    return connection_ && connection_->open;
}

// Bytes sent before CONNECT are dropped. An error is posted to the loop rather than raised here,
// so that no listener runs inside the caller's send.
void Socket::send(const std::string& bytes) {
    if (!connected()) return;
    connection_->output.append(bytes);
    if (!connection_->flush()) {
        std::string why = std::strerror(errno);
        EventLoop::instance().post([weak = weak_from_this(), why, raw = connection_.get()] {
            auto self = std::static_pointer_cast<Socket>(weak.lock());
            if (self && self->connection_.get() == raw) self->fail(why);
        });
    }
}

size_t Socket::bytesAvailable() const {
    return connection_ ? connection_->input.size() : 0;
}

// Takes all unread bytes and leaves the buffer empty. They live in the connection, so they have to
// be read before it closes.
std::string Socket::readAll() {
    if (!connection_) return {};
    return std::exchange(connection_->input, {});
}

// Sends no event, and discards unread input and unsent output.
void Socket::close() {
    connection_.reset();
}

// The scope is copied before the reset destroys its holder. The connection is gone before the
// event, so a listener can connect again. The caller must keep the socket alive.
void Socket::fail(const std::string& why) {
    auto scope = connection_ ? connection_->scope : ErrorScope::current();
    connection_.reset();
    runGuarded(scope, [&] {
        dispatchEvent(std::make_shared<ErrorEvent>(ErrorEvent::IO_ERROR, false, false,
                                                   "Error #2031: Socket Error. URL: " + host_ + " (" + why + ")",
                                                   SocketError));
    });
}

void Socket::emit(const std::string& type) {
    auto scope = connection_ ? connection_->scope : ErrorScope::current();
    runGuarded(scope, [&] { dispatchEvent(std::make_shared<Event>(type)); });
}

// timeout is read when connect runs, so a change applies from the next connect on.
VORNA_DEFINE_CLASS(Socket, "vorna.net.Socket") {
    cls.constructor<>()
        .variable("timeout", &Socket::timeout)
        .accessor("connected", &Socket::connected)
        .method("connect", &Socket::connect)
        .method("send", &Socket::send)
        .method("readAll", &Socket::readAll)
        .method("close", &Socket::close);
}

} // namespace rt

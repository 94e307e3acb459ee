/*
 * Plays scripted HTTP/1.1 answers over loopback, with one accept thread and one worker thread per
 * connection. The accept loop polls the listening socket together with a wake pipe, numbers each
 * accepted connection and hands it to serve. There requests are parsed out of a byte buffer,
 * respond records them and picks the answer, and the answer is written back until the connection
 * ends. One mutex guards the routes, the recorded requests, the worker list and the open sockets.
 * Shutdown has a fixed order: wake and join the accept thread, shut the open sockets down, then
 * join the workers.
 */
#include "runtime/tests/support/http_test_server.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace rt::test {

namespace {

// Checked before each read while the blank line ending the head is missing, so the buffer can pass
// it by one read of at most 16384 bytes.
constexpr size_t kMaxHead = 64 * 1024;
// A request announcing a longer body has its connection closed without an answer, and is not
// recorded.
constexpr size_t kMaxBody = 64 * 1024 * 1024;

std::string lower(std::string_view s) {
    std::string o(s);
    // The cast is needed because std::tolower is undefined for negative values, which bytes above
    // 127 have where char is signed.
    for (auto& c : o)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return o;
}

std::string trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return std::string(s);
}

const char* reason(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 204:
        return "No Content";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 304:
        return "Not Modified";
    case 400:
        return "Bad Request";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    case 503:
        return "Service Unavailable";
    default:
        return "Status";
    }
}

// One send may take only part of the data, so the rest is retried until nothing is left.
// MSG_NOSIGNAL turns a vanished client into a false result instead of a SIGPIPE that would end the
// test process.
bool sendAll(int fd, std::string_view data) {
    while (!data.empty()) {
        ssize_t n = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data.remove_prefix(size_t(n));
    }
    return true;
}

// Lingering with a zero timeout makes the later close send a reset instead of an orderly end. The
// descriptor stays open here, so the caller still has to close it.
void resetConnection(int fd) {
    linger l{1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
    ::shutdown(fd, SHUT_RD);
}

void sleepMs(int ms) {
    if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

} // namespace

// Headers are searched in arrival order, so the first of several with the same name wins.
std::string RecordedRequest::header(std::string_view name) const {
    std::string want = lower(name);
    for (auto& [k, v] : headers)
        if (lower(k) == want) return v;
    return {};
}

HttpTestServer::HttpTestServer() {
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listenFd_ < 0) throw std::runtime_error("test server: socket failed");
    int one = 1;
    ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel pick a free port; getsockname reads the choice back for url and port.
    addr.sin_port = 0;
    if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(listenFd_, 128) != 0)
        throw std::runtime_error("test server: bind/listen failed");
    socklen_t len = sizeof addr;
    ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    if (::pipe2(wakeFds_, O_CLOEXEC) != 0) throw std::runtime_error("test server: pipe failed");
    // The thread starts last because its loop uses the listening socket and the wake pipe at once.
    acceptThread_ = std::thread([this] { acceptLoop(); });
}

HttpTestServer::~HttpTestServer() {
    stop();
}

std::string HttpTestServer::url(std::string_view path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

void HttpTestServer::route(std::string path, ScriptedResponse response) {
    // The response is captured by value and copied out per request, so a fixed route can answer
    // any number of times.
    route(std::move(path), Handler([response](const RecordedRequest&) { return response; }));
}

void HttpTestServer::route(std::string path, Handler handler) {
    std::lock_guard lock(mutex_);
    // Setting a path again replaces its handler. A request that has already taken its copy in
    // respond still uses the old one.
    routes_[std::move(path)] = std::move(handler);
}

std::vector<RecordedRequest> HttpTestServer::requests() const {
    std::lock_guard lock(mutex_);
    // Returns a copy, so a test can inspect it while workers go on recording.
    return requests_;
}

size_t HttpTestServer::requestCount() const {
    std::lock_guard lock(mutex_);
    return requests_.size();
}

void HttpTestServer::clearRequests() {
    std::lock_guard lock(mutex_);
    requests_.clear();
}

void HttpTestServer::stop() {
    // Only the first call does the work, which lets the destructor follow an explicit stop.
    if (stopping_.exchange(true)) return;
    char c = 'x';
    [[maybe_unused]] auto w = ::write(wakeFds_[1], &c, 1);
    // The accept thread must be gone before the worker list is taken, or it could add a connection
    // that nobody joins.
    if (acceptThread_.joinable()) acceptThread_.join();
    std::vector<std::thread> workers;
    {
        std::lock_guard lock(mutex_);
        // Shutting down only wakes a worker blocked on its socket; the worker itself closes the
        // descriptor in finish.
        for (int fd : openFds_)
            ::shutdown(fd, SHUT_RDWR);
        workers = std::move(workers_);
    }
    // Joined without the lock, since finish takes the same mutex and would otherwise deadlock.
    for (auto& t : workers)
        t.join();
    ::close(listenFd_);
    ::close(wakeFds_[0]);
    ::close(wakeFds_[1]);
}

void HttpTestServer::acceptLoop() {
    while (!stopping_) {
        pollfd fds[2] = {{listenFd_, POLLIN, 0}, {wakeFds_[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        // The wake pipe is looked at before the listener, so stopping wins over a waiting
        // connection.
        if (fds[1].revents) return;
        if (!(fds[0].revents & POLLIN)) continue;
        int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        // Serials start at 1, and the same counter serves as the connection count.
        int serial = ++connections_;
        std::lock_guard lock(mutex_);
        // Listed before its worker starts, so finish finds the descriptor to erase.
        openFds_.push_back(fd);
        workers_.emplace_back([this, fd, serial] { serve(fd, serial); });
    }
}

ScriptedResponse HttpTestServer::respond(const RecordedRequest& req) {
    Handler h;
    {
        std::lock_guard lock(mutex_);
        // Recorded before the route lookup and before the answer goes out: unknown paths are
        // recorded too, and a client holding its answer can count on finding its request in the
        // list.
        requests_.push_back(req);
        auto it = routes_.find(req.path);
        if (it != routes_.end()) h = it->second;
    }
    if (!h) return ScriptedResponse{.status = 404, .body = "not found"};
    // The handler runs outside the lock, so it may call back into the server and a slow one does
    // not hold up other connections.
    return h(req);
}

void HttpTestServer::serve(int fd, int serial) {
    std::string buf;
    auto finish = [&] {
        {
            std::lock_guard lock(mutex_);
            // Erased before the close, because the kernel may give the same number to a new
            // connection right afterwards.
            std::erase(openFds_, fd);
        }
        ::close(fd);
    };
    // Reads more into buf; false on end or error.
    auto readMore = [&] {
        char tmp[16384];
        while (true) {
            ssize_t n = ::recv(fd, tmp, sizeof tmp, 0);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            buf.append(tmp, size_t(n));
            return true;
        }
    };
    // One request per round. Bytes beyond its body stay in buf and begin the next request.
    while (!stopping_) {
        size_t headEnd;
        while ((headEnd = buf.find("\r\n\r\n")) == std::string::npos) {
            if (buf.size() > kMaxHead || !readMore()) return finish();
        }
        RecordedRequest req;
        req.connection = serial;
        std::string_view head(buf.data(), headEnd);
        size_t lineEnd = head.find("\r\n");
        std::string_view requestLine = head.substr(0, lineEnd);
        size_t sp1 = requestLine.find(' ');
        // Splitting at the first and last blank keeps blanks inside the target. With a single
        // blank both positions are equal and the connection is closed.
        size_t sp2 = requestLine.rfind(' ');
        if (sp1 == std::string_view::npos || sp2 <= sp1) return finish();
        req.method = std::string(requestLine.substr(0, sp1));
        req.target = std::string(requestLine.substr(sp1 + 1, sp2 - sp1 - 1));
        size_t q = req.target.find('?');
        // "/a?x=1" gives path "/a" and query "x=1"; without a question mark the path is the whole
        // target.
        req.path = req.target.substr(0, q);
        if (q != std::string::npos) req.query = req.target.substr(q + 1);
        long long contentLength = 0;
        bool keepAlive = true;
        // A head without a line break has no headers, so the loop below is skipped.
        size_t pos = lineEnd == std::string_view::npos ? head.size() : lineEnd + 2;
        while (pos < head.size()) {
            size_t e = head.find("\r\n", pos);
            if (e == std::string_view::npos) e = head.size();
            std::string_view line = head.substr(pos, e - pos);
            size_t colon = line.find(':');
            if (colon != std::string_view::npos) {
                std::string name = trim(line.substr(0, colon));
                std::string value = trim(line.substr(colon + 1));
                if (lower(name) == "content-length") contentLength = std::atoll(value.c_str());
                if (lower(name) == "connection" && lower(value) == "close") keepAlive = false;
                req.headers.emplace_back(std::move(name), std::move(value));
            }
            pos = e + 2;
        }
        if (contentLength < 0 || size_t(contentLength) > kMaxBody) return finish();
        // head and requestLine point into buf, so this has to wait until the request holds its own
        // copies.
        buf.erase(0, headEnd + 4);
        while (buf.size() < size_t(contentLength))
            if (!readMore()) return finish();
        req.body = buf.substr(0, size_t(contentLength));
        buf.erase(0, size_t(contentLength));

        ScriptedResponse r = respond(req);
        sleepMs(r.delayMs);
        if (r.reset == Reset::BeforeHeaders) {
            resetConnection(fd);
            return finish();
        }
        std::string out = "HTTP/1.1 " + std::to_string(r.status) + " " + reason(r.status) + "\r\n";
        // HTTP allows no body in these answers, so neither body nor Content-Length is sent.
        bool noBody = req.method == "HEAD" || r.status == 204 || r.status == 304;
        long long declared = r.contentLength.value_or((long long)r.body.size());
        if (declared >= 0 && !noBody) out += "Content-Length: " + std::to_string(declared) + "\r\n";
        // Without a length the client can tell the end of the body only by the connection closing.
        bool closeAfter = r.close || !keepAlive || (declared < 0 && !noBody);
        if (closeAfter) out += "Connection: close\r\n";
        for (auto& [k, v] : r.headers)
            out += k + ": " + v + "\r\n";
        out += "\r\n";
        if (!sendAll(fd, out)) return finish();
        if (r.reset == Reset::AfterHeaders) {
            resetConnection(fd);
            return finish();
        }
        if (!noBody) {
            std::string_view body = r.body;
            // A cut body still announces its full length: of 5 bytes, 2 are sent before the reset.
            size_t limit = r.reset == Reset::MidBody ? body.size() / 2 : body.size();
            body = body.substr(0, limit);
            // Pieces of 4 split 10 bytes into 4, 4 and 2; without a piece size the body goes out
            // in one step.
            size_t step = r.chunkBytes ? r.chunkBytes : std::max<size_t>(body.size(), 1);
            for (size_t off = 0; off < body.size(); off += step) {
                if (r.chunkBytes) sleepMs(r.chunkDelayMs);
                // Checking between pieces lets stop end a slow body after the current pause.
                if (stopping_ || !sendAll(fd, body.substr(off, step))) return finish();
            }
            if (r.reset == Reset::MidBody) {
                resetConnection(fd);
                return finish();
            }
            // A short body (declared longer than sent) ends with the connection.
            if (declared > (long long)body.size()) return finish();
        }
        if (closeAfter) return finish();
    }
    finish();
}

} // namespace rt::test

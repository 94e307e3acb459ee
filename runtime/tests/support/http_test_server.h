#pragma once
// A loopback HTTP/1.1 server for tests. It listens on 127.0.0.1 on a free port, runs on
// its own threads, answers each path with a scripted response (status, headers, body,
// delays, slow or short bodies, connection resets) and records every request it saw.
//
//   rt::test::HttpTestServer server;
//   server.route("/a.txt", {.body = "hello"});
//   server.route("/gone", {.status = 404, .body = "no"});
//   server.route("/reset", {.reset = rt::test::Reset::BeforeHeaders});
//   auto url = server.url("/a.txt");
//   ... server.requests()[0].body ...
//
// Unknown paths answer 404. Connections are kept alive unless the response says otherwise.
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace rt::test {

enum class Reset {
    None,
    BeforeHeaders, // the connection is reset as soon as the request was read
    AfterHeaders,  // after the status line and headers
    MidBody,       // after half of the body
};

struct ScriptedResponse {
    int status = 200;
    std::vector<std::pair<std::string, std::string>> headers{};
    std::string body{};
    // Sent as Content-Length instead of the body's real size (a body cut short when it
    // is larger than the body); no Content-Length header at all when negative.
    std::optional<long long> contentLength{};
    int delayMs = 0;       // before the status line
    size_t chunkBytes = 0; // when set, the body goes out in pieces of this size...
    int chunkDelayMs = 0;  // ...with this pause before each
    Reset reset = Reset::None;
    bool close = false; // "Connection: close" and close after the response
};

struct RecordedRequest {
    std::string method;
    std::string target; // as sent: path and query
    std::string path;
    std::string query;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    int connection = 0; // serial of the connection that carried it
    // Case-insensitive; empty when absent.
    std::string header(std::string_view name) const;
};

class HttpTestServer {
public:
    using Handler = std::function<ScriptedResponse(const RecordedRequest&)>;

    HttpTestServer();
    ~HttpTestServer();
    HttpTestServer(const HttpTestServer&) = delete;
    HttpTestServer& operator=(const HttpTestServer&) = delete;

    uint16_t port() const { return port_; }
    // "http://127.0.0.1:<port><path>"
    std::string url(std::string_view path) const;

    // Routes match the path without its query.
    void route(std::string path, ScriptedResponse response);
    void route(std::string path, Handler handler);

    std::vector<RecordedRequest> requests() const;
    size_t requestCount() const;
    size_t connectionCount() const { return connections_.load(); }
    void clearRequests();

    void stop();

private:
    void acceptLoop();
    void serve(int fd, int serial);
    ScriptedResponse respond(const RecordedRequest& req);

    int listenFd_ = -1;
    int wakeFds_[2] = {-1, -1};
    uint16_t port_ = 0;
    std::atomic<bool> stopping_{false};
    std::atomic<int> connections_{0};
    std::thread acceptThread_;
    mutable std::mutex mutex_;
    std::map<std::string, Handler> routes_;
    std::vector<RecordedRequest> requests_;
    std::vector<std::thread> workers_;
    std::vector<int> openFds_;
};

} // namespace rt::test

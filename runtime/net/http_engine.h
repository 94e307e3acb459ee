#pragma once
// The engine behind every HttpLoader: one curl multi handle driven by the event loop.
// Only the loader and the engine itself include this.
#include "runtime/loop/event_loop.h"
#include "runtime/net/http.h"
#include "runtime/platform/runtime.h"

#include <curl/curl.h>

#include <chrono>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

namespace rt {

// One request in flight.
struct HttpLoader::Transfer {
    HttpLoader* owner = nullptr;
    CURL* easy = nullptr;
    curl_slist* headerList = nullptr;
    std::string url;
    bool follow = true;
    bool cancelled = false;
    bool opened = false;
    // Filled by curl's callbacks; reported after curl returns.
    int status = 0;
    std::vector<HttpHeader> headers;
    bool headersDone = false;
    bool headersReported = false;
    std::vector<uint8_t> body;
    size_t maxBody = HttpRequest::DEFAULT_MAX_BODY_BYTES;
    size_t reportedBytes = 0;
    bool progressSent = false;
    // Checked against other certificates than the system's: the handle is not reused.
    bool ownTrust = false;
    char errorBuffer[CURL_ERROR_SIZE] = {};

    // Something the owner has not been told yet: the open, the headers, or more body.
    bool hasNews() const {
        return !opened || (headersDone && !headersReported) || body.size() > reportedBytes;
    }
};

// One per runtime, on its loop; torn down with the runtime's backends. Loaders that
// outlive it find their transfers released (no handle) and leave it alone.
class HttpClientEngine final : public IoSource, public RuntimeService {
public:
    static HttpClientEngine& instance();
    HttpClientEngine();
    ~HttpClientEngine() override;

    void start(const std::shared_ptr<HttpLoader::Transfer>& t, const HttpRequest& req, std::string url,
               std::string body, bool post);
    void cancel(HttpLoader::Transfer& t);

    void collect(std::vector<pollfd>& fds, int& timeoutMs) override;
    void dispatch(std::span<const pollfd> fds) override;
    bool busy() const override { return !active_.empty(); }

    // curl's header callback: one line of a response head (status line, header or the
    // blank end) into the transfer at `userp`. Public so that the fuzz target drives it.
    static size_t onHeader(char* data, size_t size, size_t n, void* userp);

    HttpStats stats() const {
        HttpStats s = stats_;
        s.inFlight = active_.size();
        return s;
    }

private:
    static int onSocket(CURL*, curl_socket_t s, int what, void* userp, void*);
    static int onTimer(CURLM*, long timeoutMs, void* userp);
    static size_t onBody(char* data, size_t size, size_t n, void* userp);

    void afterAction();
    void report(const std::shared_ptr<HttpLoader::Transfer>& t);
    void finish(const std::shared_ptr<HttpLoader::Transfer>& t, CURLcode result);
    void release(HttpLoader::Transfer& t);
    bool open(const std::shared_ptr<HttpLoader::Transfer>& t);

    CURLM* multi_;
    std::unordered_map<curl_socket_t, short> sockets_;
    std::optional<std::chrono::steady_clock::time_point> deadline_;
    std::unordered_map<CURL*, std::shared_ptr<HttpLoader::Transfer>> active_;
    std::vector<CURL*> pool_;
    HttpStats stats_;
    EventLoop* loop_ = nullptr; // registered with it once the first request starts
};

} // namespace rt

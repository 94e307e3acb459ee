#pragma once
// HTTP requests on the event thread: one loader object per request, with the
// platform's events. The loader is in http_loader.cpp, the curl engine behind it in
// http_engine.cpp.
//
// Events of an HttpLoader, each delivered from the loop (never inside load()):
//   success:          open, httpResponseStatus, progress (one or more), httpStatus, complete
//   status > 399:     open, httpResponseStatus, httpStatus, ioError
//   no connection, a reset or a body cut short:
//                     open, [httpResponseStatus when headers came], httpStatus (0 when no
//                     headers came), ioError; bodyBytes() then holds what arrived
//   scheme other than http, https, app-storage, app (only http and https for a
//   networkOnly request); a local path that leaves its directory:
//                     securityError (#2048)
//   a body larger than the request's maxBodyBytes, after decoding; no byte for the
//   stall time-out:   as a body cut short (ioError)
//   app-storage:/x and app:/x: open, progress, complete; a missing file: open,
//                     httpStatus 0, ioError
// close() in flight stops the transfer; no event follows.
#include "runtime/core/class_builder.h"
#include "runtime/events/event_dispatcher.h"
#include "runtime/net/http_variables.h"
#include "runtime/util/byte_array.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace rt {

class HttpRequest : public Object {
    VORNA_OBJECT(HttpRequest, Object)
public:
    explicit HttpRequest(std::string url = {}) : url(std::move(url)) {}

    std::string url;
    // "GET" or "POST"; load() raises ArgumentError for anything else.
    std::string method = "GET";
    // HttpVariables (form-encoded: the query for GET, the body for POST), text or bytes.
    Value data;
    // Sent with a POST body of text or bytes; form variables always go as
    // application/x-www-form-urlencoded.
    std::string contentType = "application/x-www-form-urlencoded";
    std::vector<HttpHeader> requestHeaders;
    // Asks every cache on the way for a fresh answer ("Cache-Control: no-cache",
    // "Pragma: no-cache"). There is no client-side cache at all.
    bool bypassCache = false;
    // When false a redirect is delivered as it is (the status and its Location header).
    bool followRedirects = true;
    // For addresses that came from the network: local addresses (app-storage:, app:)
    // are refused like any other scheme that is not http or https.
    bool networkOnly = false;
    // The most body bytes taken, counted after content decoding; a larger body fails.
    static constexpr size_t DEFAULT_MAX_BODY_BYTES = size_t(256) << 20;
    size_t maxBodyBytes = DEFAULT_MAX_BODY_BYTES;

    void addRequestHeader(const std::string& name, const std::string& value) {
        requestHeaders.push_back({name, value});
    }
};
using HttpRequestPtr = std::shared_ptr<HttpRequest>;

class HttpLoader : public EventDispatcher {
    VORNA_OBJECT(HttpLoader, EventDispatcher)
public:
    HttpLoader() = default;
    explicit HttpLoader(HttpRequestPtr request);
    ~HttpLoader() override;

    // "text" (data is the body as UTF-8 text), "binary" (data is a ByteArray) or
    // "variables" (data is HttpVariables decoded from the body).
    std::string dataFormat = "text";
    Value data;
    double bytesLoaded = 0;
    double bytesTotal = 0;

    // Starts a request; a request already in flight on this loader is closed first.
    void load(HttpRequestPtr request);
    // Stops the request in flight, if any; no event follows.
    void close();

    bool loading() const { return bool(transfer_); }
    // The body of the last completed request as bytes (for every data format); after an
    // ioError with a status below 400 (a body cut short), the part that arrived.
    BytesPtr bodyBytes() const { return body_; }
    int status() const { return status_; }
    // The address the answer came from, after redirects.
    const std::string& responseURL() const { return responseUrl_; }
    const std::vector<HttpHeader>& responseHeaders() const;
    // Why the last request failed, in the transport's words ("" after a success).
    const std::string& failureDetail() const { return failureDetail_; }

    struct Transfer; // one request in flight; owned by the client engine

private:
    friend class HttpClientEngine;
    void onResponseStatus(int status, std::string url, std::vector<HttpHeader> headers);
    void onProgress(double loaded, double total);
    void dispatchStatus(const std::string& type, int status);
    void onDone(int status, std::vector<uint8_t>&& body);
    void onFailure(int status, const std::string& url, bool security, const std::string& detail,
                   std::vector<uint8_t>&& partial = {});
    void loadLocal(const std::string& url);
    void setData(std::vector<uint8_t>&& body);

    std::shared_ptr<Transfer> transfer_;
    BytesPtr body_;
    int status_ = 0;
    std::string responseUrl_;
    std::string failureDetail_;
    // Shared with the status events, which would otherwise copy them each.
    std::shared_ptr<const std::vector<HttpHeader>> responseHeaders_;
};
using HttpLoaderPtr = std::shared_ptr<HttpLoader>;

// What kind of failure ended a request, from its status and the transport's words: what a
// player is told in place of the transport's own text.
enum class NetFailure { NoAnswer, Refused, NameNotFound, ErrorStatus, Other };
NetFailure classifyNetFailure(int status, std::string_view detail);

// Settings of the engine, read when a request starts.
struct HttpSettings {
    // A transfer that receives no byte for this long fails (a server that stops
    // sending would otherwise hold its connection for ever).
    long stallSeconds = 30;
    // The certificates (PEM) TLS peers are checked against; empty: the system's.
    std::string caFile;
};
HttpSettings& httpSettings();

// Counters of the engine, for tests and diagnostics.
struct HttpStats {
    size_t inFlight = 0;
    size_t started = 0;
    // Connections curl opened; fewer than `started` when connections were reused.
    long connectsMade = 0;
};
HttpStats httpStats();

// "Error #2032: Stream Error. URL: <url>"
std::string streamErrorText(const std::string& url);

} // namespace rt

/*
 * Loads the data of a request from a local file or over HTTP and reports it as events. load checks
 * the request and creates a Transfer, then either posts the local read to the loop or gives the
 * transfer to the engine, which calls back onResponseStatus, onProgress and in the end onDone or
 * onFailure. A listener may close or reload during an event, so the steps that follow one go by
 * the cancelled flag of the transfer they began with, not by transfer_.
 */
#include "runtime/net/http.h"

#include "runtime/io/files.h"
#include "runtime/loop/event_loop.h"
#include "runtime/net/http_engine.h"
#include "runtime/util/trace.h"

#include <cctype>

namespace rt {

namespace {

bool isNetworkUrl(std::string_view url) {
    std::string l(url.substr(0, 8));
    for (auto& c : l)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return l.starts_with("http://") || l.starts_with("https://");
}

std::string securityErrorText(const std::string& url) {
    return "Error #2048: Security sandbox violation: cannot load data from " + url + ".";
}

std::string formOf(const Value& v) {
    if (auto vars = v.as<HttpVariables>()) return vars->toString();
    return v.toString();
}

} // namespace

std::string streamErrorText(const std::string& url) {
    return "Error #2032: Stream Error. URL: " + url;
}

HttpLoader::HttpLoader(HttpRequestPtr request) {
    if (request) load(std::move(request));
}

// The engine and the posted tasks hold a raw pointer to this loader; cancelling the transfer here
// keeps them from using it later.
HttpLoader::~HttpLoader() {
    close();
}

// Ends the load without an event. The engine is asked for only while a handle is attached, so a
// loader that outlives it does not reach for it.
void HttpLoader::close() {
    if (!transfer_) return;
    auto t = std::move(transfer_);
    transfer_.reset();
    t->cancelled = true;
    if (t->easy) HttpClientEngine::instance().cancel(*t);
}

// A null request or unsupported method throws before close, so a load already running goes on
// undisturbed. A refused scheme or a failed transfer comes as an event from the loop instead,
// which leaves the caller time to add listeners.
void HttpLoader::load(HttpRequestPtr request) {
    if (!request) throw TypeError("Parameter request must be non-null.", errnum::NullArgument);
    std::string method = request->method;
    for (auto& c : method)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    if (method != "GET" && method != "POST") throw ArgumentError("Unsupported method: " + request->method);
    close();
    failureDetail_.clear();
    bytesLoaded = 0;
    bytesTotal = 0;
    status_ = 0;
    responseUrl_.clear();
    responseHeaders_.reset();

    auto t = std::make_shared<Transfer>();
    t->owner = this;
    t->url = request->url;
    transfer_ = t;
    const std::string& url = request->url;

    if (FileRef::isLocalAddress(url) && !request->networkOnly) {
        // The raw this is valid while t is not cancelled, since the destructor cancels it; hence
        // the test before anything else.
        EventLoop::instance().post([this, t, url] {
            if (t->cancelled) return;
            loadLocal(url);
        });
        return;
    }
    if (!isNetworkUrl(url)) {
        EventLoop::instance().post([this, t, url] {
            if (t->cancelled) return;
            onFailure(0, url, true, "scheme not allowed");
        });
        return;
    }

    std::string target = url;
    std::string body;
    bool post = method == "POST";
    const Value& data = request->data;
    if (!data.isNullish()) {
        if (post) {
            // Bytes are sent as they are, by length, so they may contain NULs; other data goes out
            // as text.
            if (auto b = data.bytes())
                body.assign(reinterpret_cast<const char*>(b->data()), b->length());
            else
                body = formOf(data);
        } else {
            std::string query = data.bytes() ? data.bytes()->toString() : formOf(data);
            if (!query.empty()) {
                // The fragment has to stay last, or the query would become part of it:
                // "page?a=1#top" with the data b=2 becomes "page?a=1&b=2#top".
                auto hash = target.find('#');
                std::string frag = hash == std::string::npos ? std::string() : target.substr(hash);
                if (hash != std::string::npos) target.resize(hash);
                target += (target.find('?') == std::string::npos ? '?' : '&') + query + frag;
            }
        }
    }
    HttpClientEngine::instance().start(t, *request, target, std::move(body), post);
    // "open" goes out from the loop even when nothing arrives for a while.
    EventLoop::instance().post([t] {
        // Either this task or the engine's first report comes first; the one that does sets
        // opened, and the other sends nothing.
        if (!t->cancelled && !t->opened) {
            t->opened = true;
            t->owner->dispatchEvent(std::make_shared<Event>(Event::OPEN));
        }
    });
}

// Reads the whole file within one loop task. keep holds the loader should a listener drop the last
// reference, and the local t still shows the cancellation after close or load has replaced
// transfer_.
void HttpLoader::loadLocal(const std::string& url) {
    auto keep = weak_from_this().lock();
    auto t = transfer_;
    t->opened = true;
    dispatchEvent(std::make_shared<Event>(Event::OPEN));
    if (t->cancelled) return;
    ByteArray bytes;
    try {
        bytes = FileRef::fromAddress(url).readAll();
    } catch (const SecurityError& e) {
        return onFailure(0, url, true, e.message());
    } catch (const Error& e) {
        return onFailure(0, url, false, e.message());
    }
    double n = double(bytes.length());
    onProgress(n, n);
    if (t->cancelled) return;
    std::vector<uint8_t> v = bytes.vector();
    // Cleared before COMPLETE, so that a listener can call load again and find nothing to cancel.
    transfer_.reset();
    setData(std::move(v));
    dispatchEvent(std::make_shared<Event>(Event::COMPLETE));
}

// Before a response this refers to a shared empty list. A new load or response replaces the list,
// so do not keep the reference across one.
const std::vector<HttpHeader>& HttpLoader::responseHeaders() const {
    static const std::vector<HttpHeader> none;
    return responseHeaders_ ? *responseHeaders_ : none;
}

void HttpLoader::onResponseStatus(int status, std::string url, std::vector<HttpHeader> headers) {
    auto keep = weak_from_this().lock();
    status_ = status;
    // Shared with the status events, so an event that a listener keeps still has its headers after
    // the next load.
    responseHeaders_ = std::make_shared<const std::vector<HttpHeader>>(std::move(headers));
    responseUrl_ = std::move(url);
    dispatchStatus(HTTPStatusEvent::HTTP_RESPONSE_STATUS, status);
}

void HttpLoader::dispatchStatus(const std::string& type, int status) {
    // Most loaders never listen for status; an event is made only for those that do.
    if (!hasEventListener(type)) return;
    auto e = std::make_shared<HTTPStatusEvent>(type, status);
    e->responseURL = responseUrl_;
    e->responseHeaders = responseHeaders_;
    dispatchEvent(e);
}

// The two counts are updated even when nobody listens, since code can read them directly.
void HttpLoader::onProgress(double loaded, double total) {
    auto keep = weak_from_this().lock();
    bytesLoaded = loaded;
    bytesTotal = total;
    if (hasEventListener(ProgressEvent::PROGRESS))
        dispatchEvent(std::make_shared<ProgressEvent>(ProgressEvent::PROGRESS, loaded, total));
}

// dataFormat is read here, at the end, so a change made by a progress listener still counts. An
// unknown format gives text. The raw bytes stay in body_ whatever the format.
void HttpLoader::setData(std::vector<uint8_t>&& body) {
    body_ = std::make_shared<ByteArray>(std::move(body));
    if (dataFormat == "binary") {
        data = Value(body_);
    } else if (dataFormat == "variables") {
        data = Value(std::make_shared<HttpVariables>(body_->toString()));
    } else {
        data = Value(body_->toString());
    }
}

// The status event goes out first, and its listener may close or load again. transfer_ may then
// belong to another load, so the test uses the t taken before the event, and this body is dropped.
void HttpLoader::onDone(int status, std::vector<uint8_t>&& body) {
    auto keep = weak_from_this().lock();
    auto t = transfer_;
    status_ = status;
    dispatchStatus(HTTPStatusEvent::HTTP_STATUS, status);
    if (!t || t->cancelled) return;
    transfer_.reset();
    setData(std::move(body));
    dispatchEvent(std::make_shared<Event>(Event::COMPLETE));
}

// A security failure sends no status event. A status from 1 to 399 means an answer had begun, so
// the partial bytes go to body_ while data stays as it was: a 200 cut short keeps them, a 404 or a
// 0 does not.
void HttpLoader::onFailure(int status, const std::string& url, bool security, const std::string& detail,
                           std::vector<uint8_t>&& partial) {
    auto keep = weak_from_this().lock();
    auto t = transfer_;
    if (!security) {
        if (status > 0 && status < 400) body_ = std::make_shared<ByteArray>(std::move(partial));
        status_ = status;
        dispatchStatus(HTTPStatusEvent::HTTP_STATUS, status);
        if (!t || t->cancelled) return;
    }
    // Cleared before the error event, so that its listener can start another load at once, for
    // instance to try again.
    transfer_.reset();
    failureDetail_ = security ? "security error" : detail;
    if (security) {
        dispatchEvent(std::make_shared<ErrorEvent>(ErrorEvent::SECURITY_ERROR, false, false,
                                                   securityErrorText(url), errnum::SecuritySandbox));
    } else {
        // The event's text is fixed; the transport's own reason goes to the trace, without
        // the query, which may carry sign-in values.
        if (!detail.empty()) trace("transfer of " + url.substr(0, url.find('?')) + " failed", detail);
        dispatchEvent(std::make_shared<ErrorEvent>(ErrorEvent::IO_ERROR, false, false, streamErrorText(url),
                                                   errnum::StreamError));
    }
}

// The status outranks the words, and among the words the first match wins. "Could not resolve
// host" gives NameNotFound; "HTTP status 503" with a status of 0 still gives ErrorStatus, through
// the text.
NetFailure classifyNetFailure(int status, std::string_view detail) {
    if (status >= 400) return NetFailure::ErrorStatus;
    std::string d(detail);
    for (auto& c : d)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    auto has = [&](const char* w) { return d.find(w) != std::string::npos; };
    // The words of the transport (curl) and of the desktop web engine.
    if (has("resolve") || has("not known") || has("name or service") || has("no address")) return NetFailure::NameNotFound;
    if (has("refused") || has("couldn't connect") || has("could not connect") || has("failed to connect"))
        return NetFailure::Refused;
    if (has("timed out") || has("timeout") || has("no answer") || has("empty reply") || has("no byte"))
        return NetFailure::NoAnswer;
    if (has("http status ") || has("answered http ")) return NetFailure::ErrorStatus;
    return NetFailure::Other;
}

// maxBodyBytes and networkOnly are not among the names bound here, and headers are added through
// addRequestHeader.
VORNA_DEFINE_CLASS(HttpRequest, "vorna.net.HttpRequest") {
    cls.constructor<std::string>()
        .variable("url", &HttpRequest::url)
        .variable("method", &HttpRequest::method)
        .variable("data", &HttpRequest::data)
        .variable("contentType", &HttpRequest::contentType)
        .variable("bypassCache", &HttpRequest::bypassCache)
        .variable("followRedirects", &HttpRequest::followRedirects)
        .method("addRequestHeader", &HttpRequest::addRequestHeader);
}

// The constructor takes a null request and leaves the loader idle, whereas load throws on one.
VORNA_DEFINE_CLASS(HttpLoader, "vorna.net.HttpLoader") {
    cls.constructor<HttpRequestPtr>()
        .variable("dataFormat", &HttpLoader::dataFormat)
        .variable("data", &HttpLoader::data)
        .variable("bytesLoaded", &HttpLoader::bytesLoaded)
        .variable("bytesTotal", &HttpLoader::bytesTotal)
        .method("load", &HttpLoader::load)
        .method("close", &HttpLoader::close);
}

} // namespace rt

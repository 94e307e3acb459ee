/*
 * Loads HTTP and local addresses for loader objects and reports the outcome as events from the
 * event loop. A load takes one of three paths: a local read, a posted refusal, or a curl transfer
 * run by the engine. On the curl path the header and body callbacks fill a shared Transfer record;
 * once curl has returned, afterAction() turns what is new into loader calls, which become events.
 * Loader and engine both hold that record, and its cancelled flag stops further events. A listener
 * may close or reload the loader during an event, so code that continues after a dispatch tests
 * the flag again.
 */
#include "runtime/net/http.h"

#include "runtime/io/files.h"
#include "runtime/loop/event_loop.h"
#include "runtime/platform/runtime.h"
#include "runtime/util/text.h"
#include "runtime/util/trace.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>
#include <unordered_map>

namespace rt {

namespace {

constexpr size_t kMaxPooledHandles = 32;
// Upper bound (64 MiB) on memory reserved from a declared Content-Length alone; a longer body
// still fits, the vector then grows as data arrives.
constexpr size_t kMaxReserveBytes = size_t(64) << 20;

std::string lowerAscii(std::string_view s) {
    std::string o(s);
    for (auto& c : o)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return o;
}

bool isNetworkUrl(std::string_view url) {
    std::string l = lowerAscii(url.substr(0, 8));
    return l.starts_with("http://") || l.starts_with("https://");
}

std::string securityErrorText(const std::string& url) {
    return "Error #2048: Security sandbox violation: cannot load data from " + url + ".";
}

// Form variables come out URL-encoded with & and = between them; any other value is taken as its
// plain text, with no encoding added.
std::string formOf(const Value& v) {
    if (auto vars = v.as<HttpVariables>()) return vars->toString();
    return v.toString();
}

} // namespace

std::string streamErrorText(const std::string& url) {
    return "Error #2032: Stream Error. URL: " + url;
}

// ---------------------------------------------------------------------------
// Variables

HttpVariables::HttpVariables(std::string source) {
    if (!source.empty()) decode(source);
}

// Adds to the members already present instead of replacing them. A repeated name turns into an
// array: for "a=1&a=2&a=3" the first pair stores "1", the second replaces it with ["1", "2"], and
// the third appends "3" to that array.
void HttpVariables::decode(const std::string& source) {
    for (auto& pair : split(source, "&")) {
        // Skips the empty pieces that "a=1&&b=2" or a trailing & leave behind.
        if (pair.empty()) continue;
        // The split is at the first '=', so "a=b=c" gives the name "a" and the value "b=c". A pair
        // without '=' is a name with an empty value.
        auto eq = pair.find('=');
        std::string name = urlDecode(pair.substr(0, eq));
        std::string value = eq == std::string::npos ? std::string() : urlDecode(pair.substr(eq + 1));
        ValueMap& m = dynamicMembers();
        if (!m.has(name)) {
            m.set(name, Value(value));
        } else if (auto arr = m.get(name).arrayValue()) {
            arr->push_back(Value(value));
        } else {
            m.set(name, Value::array({m.get(name), Value(value)}));
        }
    }
}

// The reverse of decode(): an array writes its name once per item, so ["1", "2"] under "a" becomes
// "a=1&a=2", and an empty array writes nothing.
std::string HttpVariables::toString() const {
    std::string out;
    auto add = [&](const std::string& name, const Value& v) {
        if (!out.empty()) out += '&';
        out += urlEncode(name);
        out += '=';
        out += urlEncode(v.toString());
    };
    for (auto& [name, v] : dynamicMembers().entries()) {
        if (auto arr = v.arrayValue()) {
            for (auto& item : *arr)
                add(name, item);
        } else {
            add(name, v);
        }
    }
    return out;
}

// ---------------------------------------------------------------------------
// The engine: one curl multi handle driven by the event loop.

struct HttpLoader::Transfer {
    // Not owning. It may be used while cancelled is false, because the loader's destructor calls
    // close(), which sets that flag.
    HttpLoader* owner = nullptr;
    CURL* easy = nullptr;
    curl_slist* headerList = nullptr;
    std::string url;
    bool follow = true;
    // Once set, no further event goes out for this transfer. It is tested after each call that can
    // run a listener.
    bool cancelled = false;
    // Set by whichever comes first, the task load() posts or the engine's first report, so the
    // open event is sent once.
    bool opened = false;
    // Filled by curl's callbacks; reported after curl returns.
    int status = 0;
    std::vector<HttpHeader> headers;
    bool headersDone = false;
    bool headersReported = false;
    std::vector<uint8_t> body;
    size_t maxBody = HttpRequest::DEFAULT_MAX_BODY_BYTES;
    // Body size at the last progress call; hasNews() compares against it, so a pass without new
    // bytes sends no progress.
    size_t reportedBytes = 0;
    bool progressSent = false;
    // curl writes here through a raw pointer, so the record has to outlive the handle's use of it;
    // release() detaches the buffer before the handle is pooled.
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
    static HttpClientEngine& instance() { return Runtime::current().service<HttpClientEngine>(); }
    HttpClientEngine();
    ~HttpClientEngine() override;

    void start(const std::shared_ptr<HttpLoader::Transfer>& t, const HttpRequest& req, std::string url,
               std::string body, bool post);
    void cancel(HttpLoader::Transfer& t);

    void collect(std::vector<pollfd>& fds, int& timeoutMs) override;
    void dispatch(std::span<const pollfd> fds) override;
    bool busy() const override { return !active_.empty(); }

    HttpStats stats() const {
        // inFlight is filled in from the table at the moment of asking; the stored counters hold
        // just the running totals.
        HttpStats s = stats_;
        s.inFlight = active_.size();
        return s;
    }

private:
    static int onSocket(CURL*, curl_socket_t s, int what, void* userp, void*);
    static int onTimer(CURLM*, long timeoutMs, void* userp);
    static size_t onHeader(char* data, size_t size, size_t n, void* userp);
    static size_t onBody(char* data, size_t size, size_t n, void* userp);

    void afterAction();
    void report(const std::shared_ptr<HttpLoader::Transfer>& t);
    void finish(const std::shared_ptr<HttpLoader::Transfer>& t, CURLcode result);
    void release(HttpLoader::Transfer& t);
    bool open(const std::shared_ptr<HttpLoader::Transfer>& t);

    CURLM* multi_;
    // Sockets curl wants watched, with their poll flags: written by onSocket(), read by collect().
    std::unordered_map<curl_socket_t, short> sockets_;
    // When curl next wants to be called without socket activity; empty while it has no timer set.
    std::optional<std::chrono::steady_clock::time_point> deadline_;
    // Keeps each transfer alive while curl holds raw pointers to it. The entry goes in before the
    // handle joins the multi handle and comes out after it has left.
    std::unordered_map<CURL*, std::shared_ptr<HttpLoader::Transfer>> active_;
    // Idle handles that keep their per-handle options, ready for the next start().
    std::vector<CURL*> pool_;
    HttpStats stats_;
    EventLoop* loop_ = nullptr; // registered with it once the first request starts
};

// Sets up curl's socket interface: curl names the sockets and the timer it needs through the two
// callbacks, and the event loop does the waiting.
HttpClientEngine::HttpClientEngine() {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    multi_ = curl_multi_init();
    curl_multi_setopt(multi_, CURLMOPT_SOCKETFUNCTION, &HttpClientEngine::onSocket);
    curl_multi_setopt(multi_, CURLMOPT_SOCKETDATA, this);
    curl_multi_setopt(multi_, CURLMOPT_TIMERFUNCTION, &HttpClientEngine::onTimer);
    curl_multi_setopt(multi_, CURLMOPT_TIMERDATA, this);
    curl_multi_setopt(multi_, CURLMOPT_MAXCONNECTS, 32L);
}

HttpClientEngine::~HttpClientEngine() {
    // Whatever is still in flight is cancelled; its loader is told nothing more.
    while (!active_.empty()) {
        // A copy, not a reference: cancel() erases the table entry, which could otherwise free the
        // transfer while it is still being used.
        auto t = active_.begin()->second;
        // release() returns early for a transfer without a handle and leaves its entry in place,
        // so it is erased here; otherwise this loop would not end.
        if (!t->easy) {
            active_.erase(active_.begin());
            continue;
        }
        cancel(*t);
    }
    for (CURL* e : pool_)
        curl_easy_cleanup(e);
    curl_multi_cleanup(multi_);
    if (loop_) loop_->removeIoSource(this);
}

int HttpClientEngine::onSocket(CURL*, curl_socket_t s, int what, void* userp, void*) {
    auto* self = static_cast<HttpClientEngine*>(userp);
    if (what == CURL_POLL_REMOVE) {
        self->sockets_.erase(s);
        return 0;
    }
    // CURL_POLL_INOUT passes both tests and asks for reading and writing. The result replaces the
    // earlier flags of this socket instead of adding to them.
    short ev = 0;
    if (what == CURL_POLL_IN || what == CURL_POLL_INOUT) ev |= POLLIN;
    if (what == CURL_POLL_OUT || what == CURL_POLL_INOUT) ev |= POLLOUT;
    self->sockets_[s] = ev;
    return 0;
}

// curl passes -1 to drop its timer and 0 to be called as soon as possible. The time is only noted
// here; dispatch() acts on it, since curl must not be re-entered from its own callback.
int HttpClientEngine::onTimer(CURLM*, long timeoutMs, void* userp) {
    auto* self = static_cast<HttpClientEngine*>(userp);
    if (timeoutMs < 0)
        self->deadline_.reset();
    else
        self->deadline_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    return 0;
}

// Called by curl once per header line, including the status line and the blank line that ends a
// block. One transfer can see several blocks, and just the last one is meant for the loader.
size_t HttpClientEngine::onHeader(char* data, size_t size, size_t n, void* userp) {
    auto* t = static_cast<HttpLoader::Transfer*>(userp);
    size_t len = size * n;
    std::string_view line(data, len);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.remove_suffix(1);
    if (line.starts_with("HTTP/")) {
        // A new response: an interim one, or the next hop of a redirect.
        t->headers.clear();
        t->headersDone = false;
        auto sp = line.find(' ');
        t->status = 0;
        // Reads at most three digits after the first space: "HTTP/1.1 404 Not Found" gives 404.
        // Without a space the status stays 0.
        if (sp != std::string_view::npos)
            for (char c : line.substr(sp + 1, 3)) {
                if (c < '0' || c > '9') break;
                t->status = t->status * 10 + (c - '0');
            }
    } else if (line.empty()) {
        // A blank line ends the block, but a 1xx answer or a redirect about to be followed is not
        // the final response. With follow set, a 302 with a Location header leaves headersDone
        // false, so the loader first hears of the next hop; a 304 without Location is reported as
        // it is.
        bool interim = t->status >= 100 && t->status < 200;
        bool redirected = false;
        if (t->follow && t->status >= 300 && t->status < 400) {
            for (auto& h : t->headers)
                if (lowerAscii(h.name) == "location") redirected = true;
        }
        if (!interim && !redirected) t->headersDone = true;
    } else if (auto colon = line.find(':'); colon != std::string_view::npos) {
        std::string_view name = line.substr(0, colon);
        std::string_view value = line.substr(colon + 1);
        while (!value.empty() && (value.front() == ' ' || value.front() == '\t'))
            value.remove_prefix(1);
        t->headers.push_back({std::string(name), std::string(value)});
    }
    // Anything other than the full length would make curl abort the transfer, so ignored lines
    // count as consumed as well.
    return len;
}

size_t HttpClientEngine::onBody(char* data, size_t size, size_t n, void* userp) {
    auto* t = static_cast<HttpLoader::Transfer*>(userp);
    size_t len = size * n;
    // Counted after decoding: a small compressed body may unpack to gigabytes. Taking
    // less than offered makes curl fail the transfer.
    if (len > t->maxBody - t->body.size()) return 0;
    // On the first chunk the declared length serves as a size hint. It may be absent (-1) or
    // untrue, hence the cap by both limits.
    if (t->body.empty()) {
        curl_off_t cl = -1;
        curl_easy_getinfo(t->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &cl);
        if (cl > 0) t->body.reserve(std::min({size_t(cl), t->maxBody, kMaxReserveBytes}));
    }
    t->body.insert(t->body.end(), reinterpret_cast<uint8_t*>(data), reinterpret_cast<uint8_t*>(data) + len);
    return len;
}

void HttpClientEngine::start(const std::shared_ptr<HttpLoader::Transfer>& t, const HttpRequest& req,
                             std::string url, std::string body, bool post) {
    // The engine joins the loop with its first request; the destructor removes it only if that
    // happened.
    if (!loop_) {
        loop_ = &EventLoop::instance();
        loop_->addIoSource(this);
    }
    CURL* e;
    if (!pool_.empty()) {
        e = pool_.back();
        pool_.pop_back();
    } else {
        e = curl_easy_init();
        // What every request shares is set once per handle; handles are reused.
        curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &HttpClientEngine::onBody);
        curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &HttpClientEngine::onHeader);
        curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(e, CURLOPT_MAXREDIRS, 10L);
        curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");
        curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT, 30L);
        curl_easy_setopt(e, CURLOPT_USERAGENT, "vorna/1.0");
        curl_easy_setopt(e, CURLOPT_BUFFERSIZE, 64L * 1024);
        // TLS peers are verified (curl's default, stated so nobody turns it off by accident).
        curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    }
    // A pooled handle still carries the options of its last request. Whatever varies between
    // requests therefore has to be set below on each start, also when it has its default value, or
    // the old setting would leak into this one.
    t->easy = e;
    t->url = url;
    t->follow = req.followRedirects;
    t->maxBody = req.maxBodyBytes;
    // A declared length over the limit fails before any of the body is read.
    curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE,
                     curl_off_t(std::min<size_t>(req.maxBodyBytes, size_t(INT64_MAX))));
    // Under one byte a second for the whole stall time: nothing is arriving.
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, 1L);
    // curl takes 0 as "no stall check", so the setting is raised to at least one second.
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, std::max(1L, httpSettings().stallSeconds));
    curl_easy_setopt(e, CURLOPT_URL, url.c_str());
    curl_easy_setopt(e, CURLOPT_PRIVATE, t.get());
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->errorBuffer);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
    curl_easy_setopt(e, CURLOPT_HEADERDATA, t.get());
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, req.followRedirects ? 1L : 0L);

    curl_slist* list = nullptr;
    for (auto& h : req.requestHeaders) {
        // A header line must not smuggle another one in.
        if (h.name.empty() || h.name.find_first_of(":\r\n") != std::string::npos ||
            h.value.find_first_of("\r\n") != std::string::npos)
            continue;
        list = curl_slist_append(list, (h.name + ": " + h.value).c_str());
    }
    if (req.bypassCache) {
        list = curl_slist_append(list, "Cache-Control: no-cache");
        list = curl_slist_append(list, "Pragma: no-cache");
    }
    if (post) {
        // A header name with nothing after the colon makes curl leave out its own. Without
        // "Expect: 100-continue" a larger body is sent at once instead of waiting for the server's
        // consent.
        list = curl_slist_append(list, "Expect:");
        std::string type = req.data.as<HttpVariables>() || req.contentType.empty()
                               ? std::string("application/x-www-form-urlencoded")
                               : req.contentType;
        if (type.find_first_of("\r\n") == std::string::npos)
            list = curl_slist_append(list, ("Content-Type: " + type).c_str());
        curl_easy_setopt(e, CURLOPT_POST, 1L);
        // The size has to be set before the copy: COPYPOSTFIELDS then takes exactly that many
        // bytes, zero bytes included, where it would otherwise stop at the first one. The copy
        // lets body go when this function returns.
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body.size()));
        curl_easy_setopt(e, CURLOPT_COPYPOSTFIELDS, body.data());
    } else {
        // Also switches a reused handle back from POST.
        curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
    }
    // curl does not copy the list, so the transfer keeps it until release() has detached it from
    // the handle.
    t->headerList = list;
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, list);
    active_[e] = t;
    ++stats_.started;
    // Nothing is sent yet: curl asks for a timer through onTimer(), and the transfer begins when
    // dispatch() finds it due.
    curl_multi_add_handle(multi_, e);
}

// Takes the transfer out of curl and returns its handle to the pool. A second call does nothing,
// since easy is null by then. Callers that use the transfer afterwards must hold their own
// shared_ptr.
void HttpClientEngine::release(HttpLoader::Transfer& t) {
    if (!t.easy) return;
    curl_multi_remove_handle(multi_, t.easy);
    // Added up here, so connections of a transfer still in flight are not in the statistics yet.
    long connects = 0;
    curl_easy_getinfo(t.easy, CURLINFO_NUM_CONNECTS, &connects);
    stats_.connectsMade += connects;
    // Both options point into memory that goes away with the transfer; a pooled handle must not
    // keep them.
    curl_easy_setopt(t.easy, CURLOPT_HTTPHEADER, nullptr);
    curl_easy_setopt(t.easy, CURLOPT_ERRORBUFFER, nullptr);
    if (pool_.size() < kMaxPooledHandles)
        pool_.push_back(t.easy);
    else
        curl_easy_cleanup(t.easy);
    curl_slist_free_all(t.headerList);
    t.headerList = nullptr;
    // The key is saved first, because easy must be null before the erase: after it, t may no
    // longer exist.
    CURL* e = t.easy;
    t.easy = nullptr;
    active_.erase(e); // may drop the last reference to t
}

// The flag is set before the release, so that a caller further up the stack that still holds the
// transfer sees it and stops.
void HttpClientEngine::cancel(HttpLoader::Transfer& t) {
    t.cancelled = true;
    release(t);
}

void HttpClientEngine::collect(std::vector<pollfd>& fds, int& timeoutMs) {
    for (auto& [fd, ev] : sockets_)
        fds.push_back(pollfd{fd, ev, 0});
    if (deadline_) {
        auto left = std::chrono::duration_cast<std::chrono::microseconds>(*deadline_ -
                                                                          std::chrono::steady_clock::now())
                        .count();
        // Rounded up to whole milliseconds: 1500 microseconds become 2 ms. Rounding down would
        // wake the poll before the deadline and make the loop spin until it passed. An overdue
        // timer gives 0.
        int ms = left <= 0 ? 0 : int(std::min<int64_t>((left + 999) / 1000, INT32_MAX));
        // A negative timeout means no limit so far; otherwise the shorter wait wins, so the loop's
        // other sources keep their own deadlines.
        if (timeoutMs < 0 || ms < timeoutMs) timeoutMs = ms;
    }
}

void HttpClientEngine::dispatch(std::span<const pollfd> fds) {
    int running = 0;
    bool acted = false;
    for (auto& p : fds) {
        if (!p.revents) continue;
        int mask = 0;
        // A hang-up counts as readable, so curl reads what is left and finds the end of the stream
        // itself.
        if (p.revents & (POLLIN | POLLHUP)) mask |= CURL_CSELECT_IN;
        if (p.revents & POLLOUT) mask |= CURL_CSELECT_OUT;
        if (p.revents & (POLLERR | POLLNVAL)) mask |= CURL_CSELECT_ERR;
        curl_multi_socket_action(multi_, p.fd, mask, &running);
        acted = true;
    }
    // Once for all sockets, after the loop: listeners run in here and may start or close requests.
    if (acted) afterAction();
    // Requests started by listeners above are due at once; starting them now saves a
    // trip through poll for each.
    for (int round = 0; round < 4 && deadline_ && std::chrono::steady_clock::now() >= *deadline_; ++round) {
        // Cleared before the call, since curl may set a new deadline through onTimer() during it,
        // and clearing afterwards would lose that one.
        deadline_.reset();
        curl_multi_socket_action(multi_, CURL_SOCKET_TIMEOUT, 0, &running);
        afterAction();
    }
}

// Sends the open event if it is still owed and says whether the transfer may go on; a listener may
// have closed it just now.
bool HttpClientEngine::open(const std::shared_ptr<HttpLoader::Transfer>& t) {
    if (!t->opened && !t->cancelled) {
        t->opened = true;
        t->owner->dispatchEvent(std::make_shared<Event>(Event::OPEN));
    }
    return !t->cancelled;
}

// Tells the loader what is new, in a fixed order: open, then headers, then progress. Nothing goes
// out while the final headers are missing, apart from the open event.
void HttpClientEngine::report(const std::shared_ptr<HttpLoader::Transfer>& t) {
    if (!open(t)) return;
    if (t->headersDone && !t->headersReported) {
        t->headersReported = true;
        char* effective = nullptr;
        curl_easy_getinfo(t->easy, CURLINFO_EFFECTIVE_URL, &effective);
        // Nothing reads the transfer's headers once they are reported: the loader takes them.
        t->owner->onResponseStatus(t->status, effective ? effective : t->url, std::move(t->headers));
        if (t->cancelled) return;
    }
    // The body of an error answer (400 and up) brings no progress events.
    if (t->headersReported && t->status < 400 && t->body.size() > t->reportedBytes) {
        t->reportedBytes = t->body.size();
        t->progressSent = true;
        curl_off_t total = -1;
        curl_easy_getinfo(t->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &total);
        // A missing or zero declared length is passed on as a total of 0.
        t->owner->onProgress(double(t->body.size()), total > 0 ? double(total) : 0.0);
    }
}

void HttpClientEngine::finish(const std::shared_ptr<HttpLoader::Transfer>& t, CURLcode result) {
    // The last bytes often arrive together with the end of the transfer, so pending news goes out
    // before the final events.
    report(t);
    if (t->cancelled) return release(*t);
    // The code is read while the handle still belongs to this transfer; release() takes it away.
    long code = 0;
    curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &code);
    std::string detail = t->errorBuffer[0] ? t->errorBuffer : curl_easy_strerror(result);
    bool haveHeaders = t->headersReported;
    std::string url = t->url;
    // Released before the loader hears the outcome: a listener that calls load() can then reuse
    // this handle, and one that calls close() finds nothing left to cancel in curl.
    release(*t);
    HttpLoader* owner = t->owner;
    if (result != CURLE_OK) {
        // Without reported headers the status is 0, whatever code curl has from an earlier hop.
        owner->onFailure(haveHeaders ? int(code) : 0, url, false, detail);
    } else if (code >= 400) {
        owner->onFailure(int(code), url, false, "HTTP status " + std::to_string(code));
    } else {
        // A success with an empty body has had no progress event yet; it gets one here with 0 of
        // 0.
        if (!t->progressSent) {
            t->progressSent = true;
            owner->onProgress(double(t->body.size()), double(t->body.size()));
            if (t->cancelled) return;
        }
        owner->onDone(int(code), std::move(t->body));
    }
}

void HttpClientEngine::afterAction() {
    // Events go out only now, after curl returned, so a listener may close or start
    // requests freely. Only transfers with news are visited; the list is local because a
    // listener may end others, or run the loop again and land here once more.
    std::vector<std::shared_ptr<HttpLoader::Transfer>> live;
    for (auto& [e, t] : active_)
        if (t->hasNews()) live.push_back(t);
    for (auto& t : live)
        if (!t->cancelled && t->easy) report(t);
    int queued = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi_, &queued)) {
        if (msg->msg != CURLMSG_DONE) continue;
        auto it = active_.find(msg->easy_handle);
        if (it == active_.end()) continue;
        auto t = it->second;
        // Copied before finish(), because removing the handle from the multi handle invalidates
        // msg.
        CURLcode result = msg->data.result;
        finish(t, result);
    }
}

HttpSettings& httpSettings() {
    // One object for the whole process. A changed stall time applies to requests started
    // afterwards.
    static HttpSettings settings;
    return settings;
}

HttpStats httpStats() {
    return HttpClientEngine::instance().stats();
}

// ---------------------------------------------------------------------------
// Loader

HttpLoader::HttpLoader(HttpRequestPtr request) {
    // Starting from the constructor works because load() posts its events to the loop: the creator
    // can still add listeners before the first one arrives.
    if (request) load(std::move(request));
}

HttpLoader::~HttpLoader() {
    close();
}

void HttpLoader::close() {
    if (!transfer_) return;
    // Taken out of the member first, so loading() is already false while the engine cancels.
    auto t = std::move(transfer_);
    transfer_.reset();
    t->cancelled = true;
    // Local loads, refusals and finished transfers have no handle; for them the flag is enough,
    // and the engine is not touched.
    if (t->easy) HttpClientEngine::instance().cancel(*t);
}

// Both checks come before close(), so a rejected request leaves the one in flight running. The
// method is compared without regard to case. The data of the previous load stays until a new one
// succeeds.
void HttpLoader::load(HttpRequestPtr request) {
    if (!request) throw TypeError("Parameter request must be non-null.", errnum::NullArgument);
    std::string method = request->method;
    for (auto& c : method)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    if (method != "GET" && method != "POST") throw ArgumentError("Unsupported method: " + request->method);
    close();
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

    // With networkOnly set, a local address falls through to the scheme check below and ends as a
    // security error.
    if (FileRef::isLocalAddress(url) && !request->networkOnly) {
        EventLoop::instance().post([this, t, url] {
            // Tested before this is used: if the loader was destroyed or loaded again in the
            // meantime, close() has set the flag, and this may dangle.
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
            if (auto b = data.bytes())
                body.assign(reinterpret_cast<const char*>(b->data()), b->length());
            else
                body = formOf(data);
        } else {
            std::string query = data.bytes() ? data.bytes()->toString() : formOf(data);
            if (!query.empty()) {
                // The query has to go before the fragment. With "b=2", "/x#top" becomes
                // "/x?b=2#top", and "/x?k=1#top" becomes "/x?k=1&b=2#top".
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
        if (!t->cancelled && !t->opened) {
            t->opened = true;
            t->owner->dispatchEvent(std::make_shared<Event>(Event::OPEN));
        }
    });
}

// Runs as a loop task and reads the whole file in one go, so progress is reported once, with the
// full size as both numbers.
void HttpLoader::loadLocal(const std::string& url) {
    // Holds the loader for the length of the call, as a listener may drop the last outside
    // reference to it. The other methods that dispatch events to listeners and then go on do the
    // same.
    auto keep = weak_from_this().lock();
    // A local copy, because a listener may close this load or start another; transfer_ would then
    // be empty or belong to the new one.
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
    // Cleared before the complete event, so loading() is false there and the listener can start
    // the next load without cancelling anything.
    transfer_.reset();
    setData(std::move(v));
    dispatchEvent(std::make_shared<Event>(Event::COMPLETE));
}

const std::vector<HttpHeader>& HttpLoader::responseHeaders() const {
    // Gives a valid reference when no headers have arrived. A reference to real headers lasts
    // until the next load() or response replaces them.
    static const std::vector<HttpHeader> none;
    return responseHeaders_ ? *responseHeaders_ : none;
}

void HttpLoader::onResponseStatus(int status, std::string url, std::vector<HttpHeader> headers) {
    auto keep = weak_from_this().lock();
    status_ = status;
    // Made const and shared, so an event that still holds the list is not affected when load()
    // resets the loader's pointer.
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

void HttpLoader::onProgress(double loaded, double total) {
    auto keep = weak_from_this().lock();
    // The fields are updated whether or not anyone listens, so they can also be polled.
    bytesLoaded = loaded;
    bytesTotal = total;
    if (hasEventListener(ProgressEvent::PROGRESS))
        dispatchEvent(std::make_shared<ProgressEvent>(ProgressEvent::PROGRESS, loaded, total));
}

void HttpLoader::setData(std::vector<uint8_t>&& body) {
    // The bytes are kept for every format, and data is derived from them. A dataFormat other than
    // "binary" and "variables" is treated as text.
    body_ = std::make_shared<ByteArray>(std::move(body));
    if (dataFormat == "binary") {
        data = Value(body_);
    } else if (dataFormat == "variables") {
        data = Value(std::make_shared<HttpVariables>(body_->toString()));
    } else {
        data = Value(body_->toString());
    }
}

void HttpLoader::onDone(int status, std::vector<uint8_t>&& body) {
    auto keep = weak_from_this().lock();
    auto t = transfer_;
    status_ = status;
    dispatchStatus(HTTPStatusEvent::HTTP_STATUS, status);
    // The status listener may have closed this load or begun another; the old body must not
    // overwrite that one's state.
    if (!t || t->cancelled) return;
    transfer_.reset();
    setData(std::move(body));
    dispatchEvent(std::make_shared<Event>(Event::COMPLETE));
}

void HttpLoader::onFailure(int status, const std::string& url, bool security, const std::string& detail) {
    auto keep = weak_from_this().lock();
    auto t = transfer_;
    // A security failure sends no status event and goes straight to the error.
    if (!security) {
        status_ = status;
        dispatchStatus(HTTPStatusEvent::HTTP_STATUS, status);
        if (!t || t->cancelled) return;
    }
    transfer_.reset();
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

// ---------------------------------------------------------------------------
// Reflection

VORNA_DEFINE_CLASS(HttpVariables, "vorna.net.HttpVariables") {
    cls.constructor<std::string>()
        .method("decode", &HttpVariables::decode)
        .method("toString", &HttpVariables::toString);
}

// networkOnly and maxBodyBytes are not registered here, so reflection does not expose them; they
// are set from C++.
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

/*
 * Runs HTTP transfers on one curl multi handle, driven by the poll of an event loop. start sets up
 * an easy handle and gives it to curl; curl then says through onSocket and onTimer what to wait
 * for, collect passes that to the loop, and dispatch tells curl what happened. While curl runs,
 * onHeader and onBody only fill the Transfer. Afterwards afterAction tells the loaders, through
 * report and finish, and release takes the handle back. active_ keeps each running transfer alive,
 * keyed by its easy handle.
 */
#include "runtime/net/http_engine.h"

#include <algorithm>
#include <cctype>

namespace rt {

namespace {

// Limits the idle handles kept for reuse, not the requests in flight: 40 may run at once, and
// release then destroys those that find 32 already waiting.
constexpr size_t kMaxPooledHandles = 32;
// 64 MiB. Content-Length is the server's claim, so onBody reserves no more than this ahead of the
// data; a longer body grows as it arrives.
constexpr size_t kMaxReserveBytes = size_t(64) << 20;

// The sizes are compared first because this form of std::equal reads as many characters of b as a
// has. The casts keep bytes above 127 from reaching tolower as negative numbers, which is
// undefined.
bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

} // namespace

HttpClientEngine& HttpClientEngine::instance() {
    return Runtime::current().service<HttpClientEngine>();
}

// Both callbacks get a raw pointer to the engine, so it must stay at one address until
// curl_multi_cleanup. The loop is not joined here but by the first start.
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
        // A copy, not a reference: release erases the map entry, and the transfer has to outlive
        // that.
        auto t = active_.begin()->second;
        if (!t->easy) {
            active_.erase(active_.begin());
            continue;
        }
        cancel(*t);
    }
    // Cancelling may have put handles into the pool, so it is emptied after the loop above. The
    // multi handle goes last, with no easy handle attached to it.
    for (CURL* e : pool_)
        curl_easy_cleanup(e);
    curl_multi_cleanup(multi_);
    if (loop_) loop_->removeIoSource(this);
}

// Records which poll events curl wants for a socket; collect reads them on its next call. A later
// call replaces the earlier one, so INOUT followed by IN leaves just POLLIN.
int HttpClientEngine::onSocket(CURL*, curl_socket_t s, int what, void* userp, void*) {
    auto* self = static_cast<HttpClientEngine*>(userp);
    if (what == CURL_POLL_REMOVE) {
        self->sockets_.erase(s);
        return 0;
    }
    short ev = 0;
    if (what == CURL_POLL_IN || what == CURL_POLL_INOUT) ev |= POLLIN;
    if (what == CURL_POLL_OUT || what == CURL_POLL_INOUT) ev |= POLLOUT;
    self->sockets_[s] = ev;
    return 0;
}

// Turns curl's relative timeout into a fixed moment, so that time spent elsewhere in the loop
// counts towards it. A negative value means no timer; zero is due at once.
int HttpClientEngine::onTimer(CURLM*, long timeoutMs, void* userp) {
    auto* self = static_cast<HttpClientEngine*>(userp);
    if (timeoutMs < 0)
        self->deadline_.reset();
    else
        self->deadline_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    return 0;
}

// Returns the full length even for lines it ignores, since any other count makes curl fail the
// transfer.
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
        // Takes up to three digits after the first space: "HTTP/1.1 200 OK" gives 2, 20, then 200.
        // Without a space or a digit there the status stays 0.
        t->status = 0;
        if (sp != std::string_view::npos)
            for (char c : line.substr(sp + 1, 3)) {
                if (c < '0' || c > '9') break;
                t->status = t->status * 10 + (c - '0');
            }
    } else if (line.empty()) {
        // A blank line ends a head, but not always the final one. After a 100 another response
        // follows, and after a 302 with a Location the next hop does if redirects are followed, so
        // neither is reported. A 304 without Location counts as final.
        bool interim = t->status >= 100 && t->status < 200;
        bool redirected = false;
        if (t->follow && t->status >= 300 && t->status < 400) {
            for (auto& h : t->headers)
                if (equalsIgnoringCase(h.name, "location")) redirected = true;
        }
        if (!interim && !redirected) t->headersDone = true;
    } else if (auto colon = line.find(':'); colon != std::string_view::npos) {
        std::string_view name = line.substr(0, colon);
        std::string_view value = line.substr(colon + 1);
        while (!value.empty() && (value.front() == ' ' || value.front() == '\t'))
            value.remove_prefix(1);
        t->headers.push_back({std::string(name), std::string(value)});
    }
    return len;
}

// The subtraction cannot wrap, because the body never grows past maxBody: with a limit of 100 and
// 90 bytes held, 10 more are taken and 11 are refused.
size_t HttpClientEngine::onBody(char* data, size_t size, size_t n, void* userp) {
    auto* t = static_cast<HttpLoader::Transfer*>(userp);
    size_t len = size * n;
    // Counted after decoding: a small compressed body may unpack to gigabytes. Taking
    // less than offered makes curl fail the transfer.
    if (len > t->maxBody - t->body.size()) return 0;
    if (t->body.empty()) {
        // Stays -1 when the length is unknown; nothing is reserved then.
        curl_off_t cl = -1;
        curl_easy_getinfo(t->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &cl);
        if (cl > 0) t->body.reserve(std::min({size_t(cl), t->maxBody, kMaxReserveBytes}));
    }
    t->body.insert(t->body.end(), reinterpret_cast<uint8_t*>(data), reinterpret_cast<uint8_t*>(data) + len);
    return len;
}

// Expects a fresh transfer without a handle, and a url that already carries the data of a GET.
// curl gets raw pointers to the transfer; the entry in active_ keeps it alive behind them.
void HttpClientEngine::start(const std::shared_ptr<HttpLoader::Transfer>& t, const HttpRequest& req,
                             std::string url, std::string body, bool post) {
    if (!loop_) {
        loop_ = &EventLoop::instance();
        loop_->addIoSource(this);
    }
    CURL* e;
    // A reused handle keeps its earlier options, so whatever differs between requests must be set
    // below this branch on every start, including when it is off.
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
    t->easy = e;
    t->url = url;
    t->follow = req.followRedirects;
    // onBody applies this limit to decoded bytes. The one given to curl below is clamped because
    // curl_off_t is signed: the largest size_t would otherwise turn into -1.
    t->maxBody = req.maxBodyBytes;
    // A declared length over the limit fails before any of the body is read.
    curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE,
                     curl_off_t(std::min<size_t>(req.maxBodyBytes, size_t(INT64_MAX))));
    // Under one byte a second for the whole stall time: nothing is arriving.
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, 1L);
    // At least one second, since zero would switch curl's stall check off.
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, std::max(1L, httpSettings().stallSeconds));
    curl_easy_setopt(e, CURLOPT_URL, url.c_str());
    curl_easy_setopt(e, CURLOPT_PRIVATE, t.get());
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->errorBuffer);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
    curl_easy_setopt(e, CURLOPT_HEADERDATA, t.get());
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, req.followRedirects ? 1L : 0L);
    // CAINFO would stay on a reused handle, and nothing here resets it; ownTrust makes release
    // destroy the handle instead.
    if (!httpSettings().caFile.empty()) {
        curl_easy_setopt(e, CURLOPT_CAINFO, httpSettings().caFile.c_str());
        t->ownTrust = true;
    }

    // curl does not copy this list, so it has to live until release. A header with an unusable
    // name or value is left out and the request goes on without it.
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
        // An Expect without a value stops curl from adding "Expect: 100-continue" to a larger post
        // and waiting for the answer.
        list = curl_slist_append(list, "Expect:");
        // The loader form-encodes HttpVariables, so for them the form type wins over any
        // contentType given.
        std::string type = req.data.as<HttpVariables>() || req.contentType.empty()
                               ? std::string("application/x-www-form-urlencoded")
                               : req.contentType;
        if (type.find_first_of("\r\n") == std::string::npos)
            list = curl_slist_append(list, ("Content-Type: " + type).c_str());
        curl_easy_setopt(e, CURLOPT_POST, 1L);
        // The size has to be set before COPYPOSTFIELDS, which copies that many bytes at once;
        // otherwise curl would stop at the first NUL. Because of the copy, body may go away when
        // start returns.
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body.size()));
        curl_easy_setopt(e, CURLOPT_COPYPOSTFIELDS, body.data());
    } else {
        // Also undoes the POST a reused handle may still carry.
        curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
    }
    t->headerList = list;
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, list);
    active_[e] = t;
    ++stats_.started;
    // This makes curl ask for an early timeout through onTimer; dispatch then takes the transfer's
    // first step.
    curl_multi_add_handle(multi_, e);
}

// The order matters: the handle leaves the multi handle before it is pooled or destroyed, and lets
// go of the header list and error buffer before those can be freed. A second call finds no handle
// and does nothing. A caller that uses t afterwards must hold its own reference.
void HttpClientEngine::release(HttpLoader::Transfer& t) {
    if (!t.easy) return;
    curl_multi_remove_handle(multi_, t.easy);
    // Stays zero when an existing connection served the request.
    long connects = 0;
    curl_easy_getinfo(t.easy, CURLINFO_NUM_CONNECTS, &connects);
    stats_.connectsMade += connects;
    curl_easy_setopt(t.easy, CURLOPT_HTTPHEADER, nullptr);
    curl_easy_setopt(t.easy, CURLOPT_ERRORBUFFER, nullptr);
    if (pool_.size() < kMaxPooledHandles && !t.ownTrust)
        pool_.push_back(t.easy);
    else
        curl_easy_cleanup(t.easy);
    curl_slist_free_all(t.headerList);
    t.headerList = nullptr;
    CURL* e = t.easy;
    t.easy = nullptr;
    active_.erase(e); // may drop the last reference to t
}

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
        // Rounded up so that poll does not wake just before the deadline and find nothing due:
        // 1500 microseconds become 2 ms, and 1 becomes 1 ms.
        int ms = left <= 0 ? 0 : int(std::min<int64_t>((left + 999) / 1000, INT32_MAX));
        // A negative timeoutMs means no limit so far; otherwise the shorter wait wins.
        if (timeoutMs < 0 || ms < timeoutMs) timeoutMs = ms;
    }
}

void HttpClientEngine::dispatch(std::span<const pollfd> fds) {
    int running = 0;
    bool acted = false;
    for (auto& p : fds) {
        if (!p.revents) continue;
        int mask = 0;
        // A hang-up is passed on as readable, so that curl reads what is left and sees the end.
        if (p.revents & (POLLIN | POLLHUP)) mask |= CURL_CSELECT_IN;
        if (p.revents & POLLOUT) mask |= CURL_CSELECT_OUT;
        if (p.revents & (POLLERR | POLLNVAL)) mask |= CURL_CSELECT_ERR;
        curl_multi_socket_action(multi_, p.fd, mask, &running);
        acted = true;
    }
    if (acted) afterAction();
    // Requests started by listeners above are due at once; starting them now saves a
    // trip through poll for each.
    for (int round = 0; round < 4 && deadline_ && std::chrono::steady_clock::now() >= *deadline_; ++round) {
        // Cleared before the call, because curl may set a new deadline through onTimer during it.
        // The limit of four rounds keeps requests that start further ones from holding up the
        // loop.
        deadline_.reset();
        curl_multi_socket_action(multi_, CURL_SOCKET_TIMEOUT, 0, &running);
        afterAction();
    }
}

// The flag is set before the event goes out, so that neither a nested run of the loop nor the
// loader's posted task sends it again. The result tells whether the transfer is still wanted after
// the listeners ran.
bool HttpClientEngine::open(const std::shared_ptr<HttpLoader::Transfer>& t) {
    if (!t->opened && !t->cancelled) {
        t->opened = true;
        t->owner->dispatchEvent(std::make_shared<Event>(Event::OPEN));
    }
    return !t->cancelled;
}

// Tells the owner what has gathered since the last visit, in the order open, headers, progress. A
// listener may close the loader at any of these, which takes the handle away, so cancelled is
// tested before the next step uses it.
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
    // An error answer brings no progress events, and an unknown total is given as 0.
    if (t->headersReported && t->status < 400 && t->body.size() > t->reportedBytes) {
        t->reportedBytes = t->body.size();
        t->progressSent = true;
        curl_off_t total = -1;
        curl_easy_getinfo(t->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &total);
        t->owner->onProgress(double(t->body.size()), total > 0 ? double(total) : 0.0);
    }
}

// Reports what is left, then releases the handle before the final event, so that a listener can
// start a new request with it. Whatever is needed from the handle is read before that. The
// caller's reference keeps t alive throughout.
void HttpClientEngine::finish(const std::shared_ptr<HttpLoader::Transfer>& t, CURLcode result) {
    report(t);
    if (t->cancelled) return release(*t);
    long code = 0;
    curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &code);
    std::string detail = t->errorBuffer[0] ? t->errorBuffer : curl_easy_strerror(result);
    bool haveHeaders = t->headersReported;
    std::string url = t->url;
    release(*t);
    HttpLoader* owner = t->owner;
    if (result != CURLE_OK) {
        // What came of a body cut short goes with the failure, so a caller can tell how
        // much arrived.
        std::vector<uint8_t> partial;
        if (haveHeaders && code < 400) partial = std::move(t->body);
        // Without a reported head the status is 0, even if curl holds a code from an earlier
        // redirect hop.
        owner->onFailure(haveHeaders ? int(code) : 0, url, false, detail, std::move(partial));
    } else if (code >= 400) {
        owner->onFailure(int(code), url, false, "HTTP status " + std::to_string(code));
    } else {
        // An empty body is no news to report, so its one progress event is sent here, as 0 of 0.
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
        // Copied out first, because msg is no longer valid once release has removed the handle.
        CURLcode result = msg->data.result;
        finish(t, result);
    }
}

// One set for the whole process, unlike the engine, which belongs to a runtime. start reads it
// anew for each request, so a change leaves running transfers as they are.
HttpSettings& httpSettings() {
    static HttpSettings settings;
    return settings;
}

HttpStats httpStats() {
    return HttpClientEngine::instance().stats();
}

} // namespace rt

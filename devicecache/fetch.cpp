/*
 * Runs one GET through an HttpLoader and hands the outcome to a callback as a FetchResult, whether
 * it completed, failed or could not be started. The shared inFlight set owns the loader while the
 * request runs, and removing it from there is also what marks the request as ended. The
 * FetchResult methods then turn the outcome into log text and header values.
 */
#include "devicecache/cache_state.h"

#include "runtime/core/error.h"
#include "runtime/events/event.h"

namespace devicecache {

std::string FetchResult::kindName() const {
    switch (kind) {
    case Complete:
        return "complete";
    case IoError:
        return "ioError";
    case SecurityError:
        return "securityError";
    case CannotMake:
        return "load";
    }
    return "?";
}

std::string FetchResult::why() const {
    // An error status wins over the kind, so a 404 reads "HTTP 404" even when it arrived as an I/O
    // error.
    if (status >= 400) return "HTTP " + std::to_string(status);
    if (kind == Complete) return body && body->length() ? "complete" : "an empty body";
    return message.empty() ? kindName() : kindName() + ": " + message;
}

// The first header of that name wins, ignoring case; a missing header and an empty one both give
// an empty string.
std::string FetchResult::header(std::string_view name) const {
    auto same = [](std::string_view a, std::string_view b) {
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
                return false;
        return true;
    };
    for (const auto& h : headers)
        if (same(h.name, name)) return h.value;
    return {};
}

void fetch(const std::string& url, bool bypassCache, std::vector<rt::HttpHeader> requestHeaders,
           std::function<void(FetchResult&)> done) {
    auto& s = state();
    auto loader = std::make_shared<rt::HttpLoader>();
    loader->dataFormat = "binary";
    // The listeners hold the loader weakly, since a strong reference kept inside the loader's own
    // listeners would be a cycle that never frees it.
    std::weak_ptr<rt::HttpLoader> weak = loader;
    auto finish = [weak, done](FetchResult::Kind kind, const std::string& message) {
        auto l = weak.lock();
        if (!l) return;
        auto& st = state();
        // Only the first event finds the loader in the set, so done runs once; l keeps the loader
        // alive while the result is read.
        if (!st.inFlight.erase(l)) return; // already ended
        FetchResult r;
        r.kind = kind;
        r.status = l->status();
        r.headers = l->responseHeaders();
        r.body = l->bodyBytes();
        r.message = message;
        done(r);
    };
    loader->addEventListener(rt::Event::COMPLETE, [finish](rt::Event&) { finish(FetchResult::Complete, {}); });
    loader->addEventListener(rt::ErrorEvent::IO_ERROR,
                             [finish](rt::Event& e) { finish(FetchResult::IoError, static_cast<rt::ErrorEvent&>(e).text); });
    loader->addEventListener(rt::ErrorEvent::SECURITY_ERROR, [finish](rt::Event& e) {
        finish(FetchResult::SecurityError, static_cast<rt::ErrorEvent&>(e).text);
    });
    s.inFlight.insert(loader);
    try {
        auto request = std::make_shared<rt::HttpRequest>(url);
        request->bypassCache = bypassCache;
        request->requestHeaders = std::move(requestHeaders);
        loader->load(request);
    } catch (const std::exception& e) {
        // Here done runs before fetch returns, with status 0 and no body, so callers must have
        // their own state ready before calling.
        s.inFlight.erase(loader);
        FetchResult r;
        r.kind = FetchResult::CannotMake;
        r.message = errorMessage(e);
        done(r);
    }
}

} // namespace devicecache

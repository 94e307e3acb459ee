/*
 * Fetches bytes through one HTTP loader that is reused for each request. The factory slot decides
 * whether create() hands out that fetcher or one supplied from outside. fetch() stores the
 * request's handlers and the loader's events reach them through call(), so a new fetch() or a
 * close() redirects or silences what follows.
 */
#include "loaderii/ByteFetcher.h"

namespace loaderii {

namespace {
// A static inside a function is built on first use, whatever order other globals start in.
ByteFetcher::Factory& factorySlot() {
    static ByteFetcher::Factory f;
    return f;
}
} // namespace

void ByteFetcher::setFactory(Factory factory) {
    factorySlot() = std::move(factory);
}

std::unique_ptr<ByteFetcher> ByteFetcher::create() {
    if (factorySlot()) return factorySlot()();
    return std::make_unique<HttpByteFetcher>();
}

// An empty handler is skipped, which is how events after close() end. The copied owner keeps what
// the handler points into alive until it returns.
template <typename Pick, typename... A> void HttpByteFetcher::call(Pick pick, A&&... args) {
    auto keep = handlers_.owner;
    auto handler = pick(handlers_);
    if (handler) handler(std::forward<A>(args)...);
}

HttpByteFetcher::HttpByteFetcher() : loader_(std::make_shared<rt::HttpLoader>()) {
    loader_->dataFormat = "binary";
    // An error status always comes first as the response status (the final status event
    // repeats it), so that one event is enough; listening to both would copy the response
    // headers twice per request.
    listeners_ += loader_->addEventListener(rt::HTTPStatusEvent::HTTP_RESPONSE_STATUS, [this](rt::Event& e) {
        call([](const FetchHandlers& h) { return h.status; }, static_cast<rt::HTTPStatusEvent&>(e).status);
    });
    listeners_ += loader_->addEventListener(rt::ProgressEvent::PROGRESS, [this](rt::Event& e) {
        auto& p = static_cast<rt::ProgressEvent&>(e);
        call([](const FetchHandlers& h) { return h.progress; }, p.bytesLoaded, p.bytesTotal);
    });
    listeners_ += loader_->addEventListener(rt::Event::COMPLETE, [this](rt::Event&) {
        call([](const FetchHandlers& h) { return h.complete; }, loader_->bodyBytes());
    });
    auto failed = [this](rt::Event&) { call([](const FetchHandlers& h) { return h.failed; }); };
    listeners_ += loader_->addEventListener(rt::ErrorEvent::IO_ERROR, failed);
    listeners_ += loader_->addEventListener(rt::ErrorEvent::SECURITY_ERROR, failed);
}

// Listeners go first, so closing the loader cannot call into a fetcher being destroyed.
HttpByteFetcher::~HttpByteFetcher() {
    listeners_.clear();
    loader_->close();
}

void HttpByteFetcher::fetch(const std::string& url, const std::string& method, rt::HttpVariablesPtr variables,
                            FetchHandlers handlers) {
    auto request = std::make_shared<rt::HttpRequest>(url);
    // Anything but exactly "POST" becomes GET, "post" too.
    request->method = method == "POST" ? "POST" : "GET";
    if (variables) request->data = rt::Value(variables);
    request->maxBodyBytes = limits_.maxBytes;
    request->networkOnly = limits_.networkOnly;
    // In place before load(), so that an event raised inside it finds this request's handlers.
    handlers_ = std::move(handlers);
    loader_->load(request);
}

void HttpByteFetcher::close() {
    loader_->close();
    handlers_ = {};
}

} // namespace loaderii

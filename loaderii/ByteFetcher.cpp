/*
 * Chooses the fetcher a byte loader gets and carries fetches over the runtime's HTTP client. The
 * constructor's listeners stay for the object's life and pass each event to whatever handlers_
 * holds at that moment, so fetch swaps the handlers without listening anew and close drops them.
 * Limits must be set before fetch, which copies them into the request.
 */
#include "loaderii/ByteFetcher.h"

namespace loaderii {

namespace {
// A local static is built on first use, so a factory can be set even during another file's static
// initialization.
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

HttpByteFetcher::HttpByteFetcher() : loader_(std::make_shared<rt::HttpLoader>()) {
    loader_->dataFormat = "binary";
    // Each event holds the handlers before calling: a handler may start the next request,
    // which replaces handlers_.
    listeners_ += loader_->addEventListener(rt::HTTPStatusEvent::HTTP_RESPONSE_STATUS, [this](rt::Event& e) {
        auto h = handlers_;
        if (h && h->status) h->status(static_cast<rt::HTTPStatusEvent&>(e).status);
    });
    listeners_ += loader_->addEventListener(rt::HTTPStatusEvent::HTTP_STATUS, [this](rt::Event& e) {
        auto h = handlers_;
        int status = static_cast<rt::HTTPStatusEvent&>(e).status;
        // Codes up to 399 stop here, while the listener above passes on every code it gets.
        if (h && h->status && status > 399) h->status(status);
    });
    listeners_ += loader_->addEventListener(rt::ProgressEvent::PROGRESS, [this](rt::Event& e) {
        auto h = handlers_;
        auto& p = static_cast<rt::ProgressEvent&>(e);
        if (h && h->progress) h->progress(p.bytesLoaded, p.bytesTotal);
    });
    listeners_ += loader_->addEventListener(rt::Event::COMPLETE, [this](rt::Event&) {
        auto h = handlers_;
        if (h && h->complete) h->complete(loader_->bodyBytes());
    });
    auto failed = [this](rt::Event&) {
        auto h = handlers_;
        if (h && h->failed) h->failed();
    };
    listeners_ += loader_->addEventListener(rt::ErrorEvent::IO_ERROR, failed);
    listeners_ += loader_->addEventListener(rt::ErrorEvent::SECURITY_ERROR, failed);
}

HttpByteFetcher::~HttpByteFetcher() {
    // Listeners capture this, so they go before the close, which might still raise an event.
    listeners_.clear();
    loader_->close();
}

void HttpByteFetcher::fetch(const std::string& url, const std::string& method, rt::HttpVariablesPtr variables,
                            FetchHandlers handlers) {
    auto request = std::make_shared<rt::HttpRequest>(url);
    // Whatever is not exactly "POST" becomes GET, a lower-case "post" included.
    request->method = method == "POST" ? "POST" : "GET";
    if (variables) request->data = rt::Value(variables);
    request->maxBodyBytes = limits_.maxBytes;
    request->networkOnly = limits_.networkOnly;
    // Set before load, so an event raised while the request starts meets the new handlers.
    handlers_ = std::make_shared<const FetchHandlers>(std::move(handlers));
    loader_->load(request);
}

void HttpByteFetcher::close() {
    loader_->close();
    handlers_.reset();
}

} // namespace loaderii

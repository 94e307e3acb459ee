#pragma once
// How a byte loader fetches: one request at a time, a new one replacing the one in
// flight with no event of the old one after it. The HTTP client is the one used in a
// run; tests put in a fetcher they drive by hand.
#include "runtime/net/http.h"

#include <functional>
#include <memory>
#include <string>

namespace loaderii {

struct FetchHandlers {
    std::function<void(int status)> status; // response status as soon as it is known
    std::function<void(double loaded, double total)> progress;
    std::function<void(rt::BytesPtr body)> complete;
    std::function<void()> failed; // I/O or security error
    // What the handlers point into; kept as long as they are.
    std::shared_ptr<const void> owner;
};

// What the next fetch may take: at most maxBytes of body, and with networkOnly only an
// http or https address (one that came from the network must not open a local file).
struct FetchLimits {
    size_t maxBytes = rt::HttpRequest::DEFAULT_MAX_BODY_BYTES;
    bool networkOnly = false;
};

class ByteFetcher {
public:
    virtual ~ByteFetcher() = default;
    void setLimits(FetchLimits limits) { limits_ = limits; }
    const FetchLimits& limits() const { return limits_; }
    virtual void fetch(const std::string& url, const std::string& method, rt::HttpVariablesPtr variables,
                       FetchHandlers handlers) = 0;
    virtual void close() = 0;

    using Factory = std::function<std::unique_ptr<ByteFetcher>()>;
    // Makes the fetchers of byte loaders created from now on; empty restores HTTP.
    static void setFactory(Factory factory);
    static std::unique_ptr<ByteFetcher> create();

protected:
    FetchLimits limits_;
};

// The runtime's HTTP client, bodies as bytes; one loader reused for every attempt.
class HttpByteFetcher : public ByteFetcher {
public:
    HttpByteFetcher();
    ~HttpByteFetcher() override;
    void fetch(const std::string& url, const std::string& method, rt::HttpVariablesPtr variables,
               FetchHandlers handlers) override;
    void close() override;

private:
    // Calls one handler of the request in flight. A handler may start the next request,
    // which replaces handlers_: the call runs on copies (the handlers are small).
    template <typename Pick, typename... A> void call(Pick pick, A&&... args);

    rt::HttpLoaderPtr loader_;
    FetchHandlers handlers_;
    rt::ListenerGroup listeners_;
};

} // namespace loaderii

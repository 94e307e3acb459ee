#pragma once
// A read of the site that may be repeated without harm (the configuration, the select
// list, the tutorial progress): a failure is asked again RETRIES times, after pauses that
// grow by PAUSE_MS, before it counts. The login itself is never sent again this way.
#include "runtime/events/event_dispatcher.h"
#include "runtime/loop/event_loop.h"
#include "runtime/net/http.h"

#include <functional>
#include <memory>
#include <string>

namespace gameloader {

class SiteRead : public std::enable_shared_from_this<SiteRead> {
public:
    static constexpr int RETRIES = 2;
    static constexpr double PAUSE_MS = 1000;

    struct Failure {
        std::string address; // without its query
        int status = 0;
        std::string detail;  // the transport's words
        int attempts = 0;
    };
    using MakeRequest = std::function<rt::HttpRequestPtr()>;

    // `done` runs once the loader holds an answer; `failed` once every attempt failed.
    static std::shared_ptr<SiteRead> start(rt::HttpLoaderPtr loader, MakeRequest make, std::function<void()> done,
                                           std::function<void(const Failure&)> failed, int retries = RETRIES);
    ~SiteRead();

    int attempts() const { return attempts_; }

private:
    void attempt();
    void onError();

    rt::HttpLoaderPtr loader_;
    MakeRequest make_;
    std::function<void()> done_;
    std::function<void(const Failure&)> failed_;
    int retries_ = RETRIES;
    int attempts_ = 0;
    std::string address_;
    rt::ListenerGroup listeners_;
    rt::EventLoop::TimerId pause_ = 0;
};

// The cause of a failed request in a player's words (Turkish, like the rest of the road).
std::string failureInWords(int status, const std::string& detail);

} // namespace gameloader

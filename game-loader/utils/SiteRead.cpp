/*
 * Sends a request and repeats it after failures until an answer comes or the retries are used up.
 * start() attaches the listeners and makes the first attempt; an error leads to onError(), which
 * either sets a timer for the next attempt() or reports the failure. The caller must keep the
 * returned pointer, because listeners and timer hold only weak ones and a dropped read ends
 * without calling back.
 */
#include "game-loader/utils/SiteRead.h"

#include "runtime/modules/module_trust.h"

namespace gameloader {

std::shared_ptr<SiteRead> SiteRead::start(rt::HttpLoaderPtr loader, MakeRequest make, std::function<void()> done,
                                          std::function<void(const Failure&)> failed, int retries) {
    auto read = std::make_shared<SiteRead>();
    read->loader_ = std::move(loader);
    read->make_ = std::move(make);
    read->done_ = std::move(done);
    read->failed_ = std::move(failed);
    read->retries_ = retries;
    std::weak_ptr<SiteRead> weak = read;
    read->listeners_ += read->loader_->addEventListener(rt::Event::COMPLETE, [weak](rt::Event&) {
        if (auto r = weak.lock(); r && r->done_) r->done_();
    });
    read->listeners_ += read->loader_->addEventListener(rt::ErrorEvent::IO_ERROR, [weak](rt::Event&) {
        if (auto r = weak.lock()) r->onError();
    });
    read->attempt();
    return read;
}

SiteRead::~SiteRead() {
    // Zero means that no timer is waiting; attempt() resets it because the timer has fired by
    // then.
    if (pause_) rt::EventLoop::instance().cancel(pause_);
}

void SiteRead::attempt() {
    pause_ = 0;
    ++attempts_;
    // The request is handed over to the loader, so each attempt builds a new one.
    rt::HttpRequestPtr request = make_();
    // Cut at the "?" so that the query appears neither in the log nor in the Failure.
    address_ = request->url.substr(0, request->url.find('?'));
    loader_->load(std::move(request));
}

void SiteRead::onError() {
    // With 2 retries, the first failure waits 1000 ms, the second 2000 ms, and the third is final:
    // three attempts in all.
    if (attempts_ <= retries_) {
        std::weak_ptr<SiteRead> weak = shared_from_this();
        pause_ = rt::EventLoop::instance().callLater(PAUSE_MS * attempts_, [weak] {
            if (auto r = weak.lock()) r->attempt();
        });
        return;
    }
    Failure f{address_, loader_->status(), loader_->failureDetail(), attempts_};
    rt::runtimeLog("request failed: " + f.address + " (" +
                   (f.status ? "HTTP " + std::to_string(f.status) : f.detail.empty() ? "no answer" : f.detail) +
                   ") after " + std::to_string(f.attempts) + " attempts");
    if (failed_) failed_(f);
}

// Causes without a sentence of their own leave the switch and get the general one at the end.
std::string failureInWords(int status, const std::string& detail) {
    switch (rt::classifyNetFailure(status, detail)) {
    case rt::NetFailure::ErrorStatus: return "Site bir hata bildirdi (HTTP " + std::to_string(status) + ").";
    case rt::NetFailure::Refused: return "Site bağlantıyı reddetti; sunucu kapalı olabilir.";
    case rt::NetFailure::NameNotFound: return "Sitenin adı bulunamadı; internet bağlantınızı denetleyin.";
    case rt::NetFailure::NoAnswer: return "Site yanıt vermedi; internet bağlantınızı denetleyin.";
    case rt::NetFailure::Other: break;
    }
    return "Siteyle bağlantı kesildi.";
}

} // namespace gameloader

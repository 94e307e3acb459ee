#include "shell/update_check.h"

#include "shell/version_list.h"

#include "contracts/game_site.h"

#include "runtime/loop/event_loop.h"
#include "runtime/net/http.h"
#include "runtime/util/random.h"

namespace shell {

UpdateCheck::UpdateCheck(std::string baseAddress, std::string platformName, std::string ownVersion, Log log,
                         ShowUpdate showUpdate)
    : base_(std::move(baseAddress)), platform_(std::move(platformName)), own_(std::move(ownVersion)),
      log_(std::move(log)), show_(std::move(showUpdate)) {}

// The timer and loader callbacks hold a bare this, so both are stopped before the members go.
UpdateCheck::~UpdateCheck() {
    if (timeout_) rt::EventLoop::instance().cancel(timeout_);
    if (loader_) loader_->close();
}

void UpdateCheck::goOn() {
    if (done_) return;
    // Set before the continuation runs, so that a call back into goOn from there does nothing.
    done_ = true;
    if (timeout_) rt::EventLoop::instance().cancel(timeout_);
    timeout_ = 0;
    if (continuation_) continuation_();
}

void UpdateCheck::checkUpdate(Continuation continuation) {
    continuation_ = std::move(continuation);
    timeout_ = rt::EventLoop::instance().callLater(TIMEOUT_MS, [this] {
        timeout_ = 0;
        if (!done_) log_("update check: no answer in 4 s, going on");
        goOn();
    });
    try {
        std::string address =
            base_ + contracts::site::VERSION_LIST + "?r=" + std::to_string(rt::randomInt(0, 1000000000));
        loader_ = std::make_shared<rt::HttpLoader>();
        loader_->addEventListener(rt::Event::COMPLETE, [this](rt::Event&) {
            if (done_) return;
            onList(loader_->data.toString());
        });
        loader_->addEventListener(rt::ErrorEvent::IO_ERROR, [this](rt::Event&) {
            log_("update check: no surum.txt");
            goOn();
        });
        loader_->addEventListener(rt::ErrorEvent::SECURITY_ERROR, [this](rt::Event&) { goOn(); });
        auto request = std::make_shared<rt::HttpRequest>(address);
        request->networkOnly = true;
        request->maxBodyBytes = MAX_LIST_BYTES;
        loader_->load(request);
    } catch (const rt::Error& err) {
        log_("update check not started: " + err.message());
        goOn();
    } catch (const std::exception& err) {
        log_(std::string("update check not started: ") + err.what());
        goOn();
    } catch (...) {
        log_("update check not started");
        goOn();
    }
}

void UpdateCheck::onList(const std::string& body) {
    try {
        auto entries = entriesFor(body, platform_, log_);
        if (entries.empty()) log_("update check: no line for " + platform_);
        for (const VersionEntry& e : entries) {
            log_("update check: this " + own_ + ", server " + e.version + " (" + platform_ + ")");
            if (newer(e.version, own_)) {
                done_ = true;
                if (timeout_) rt::EventLoop::instance().cancel(timeout_);
                timeout_ = 0;
                // The prompt's "Şimdi değil" is the one way on from here.
                Continuation next = continuation_;
                show_(e.version, own_, e.downloadAddress, [next] {
                    if (next) next();
                });
                return;
            }
        }
        goOn();
    } catch (const rt::Error& err) {
        log_("update check failed: " + err.message());
        goOn();
    } catch (const std::exception& err) {
        log_(std::string("update check failed: ") + err.what());
        goOn();
    }
}

} // namespace shell

/*
 * Posts an admitted error text as JSON and does not wait for the outcome. report asks the limiter
 * first, fills the fields, then starts a loader that inFlight_ owns until one of three end events
 * removes it. No exception leaves report, so an error handler can call it.
 */
#include "shell/error_reporter.h"

#include "contracts/game_site.h"

#include "runtime/net/http.h"

namespace shell {

ErrorReporter::ErrorReporter(std::string baseAddress, Facts facts)
    : base_(std::move(baseAddress)), facts_(std::move(facts)) {}

ErrorReporter::~ErrorReporter() {
    // The listeners hold a raw this, so loads still running are closed before the members go.
    for (auto& l : inFlight_)
        l->close();
}

void ErrorReporter::report(const std::string& text) {
    try {
        std::string cut = limiter_.admit(text);
        if (cut.empty()) return;
        ReportFields f;
        try {
            f.version = facts_.version ? facts_.version() : std::string();
        } catch (...) {
            // A version that cannot be read is sent empty rather than losing the report.
            f.version.clear();
        }
        f.os = facts_.os;
        f.mobile = facts_.mobile;
        f.user = user_;
        f.error = cut;

        auto request = std::make_shared<rt::HttpRequest>(base_ + contracts::site::ERROR_REPORT);
        request->method = "POST";
        request->contentType = "text/plain";
        request->data = rt::Value(reportJson(f));
        // The answer is never read.
        request->networkOnly = true;
        request->maxBodyBytes = 64 * 1024;
        auto loader = std::make_shared<rt::HttpLoader>();
        inFlight_.insert(loader);
        // A shared pointer in the listener would make the loader own itself and never be freed.
        std::weak_ptr<rt::HttpLoader> weak = loader;
        auto done = [this, weak](rt::Event&) {
            if (auto l = weak.lock()) inFlight_.erase(l);
        };
        // Failures are swallowed: listening keeps them from becoming uncaught errors.
        loader->addEventListener(rt::Event::COMPLETE, done);
        loader->addEventListener(rt::ErrorEvent::IO_ERROR, done);
        loader->addEventListener(rt::ErrorEvent::SECURITY_ERROR, done);
        loader->load(request);
    } catch (...) {
        // A report that cannot be sent is lost.
    }
}

} // namespace shell

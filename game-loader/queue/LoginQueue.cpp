/*
 * Sends the login request and turns each answer into one of three outcomes: a place in the queue,
 * a success or a refusal. A queue place is reported through the error callback and schedules
 * another load, so the cycle runs until the site answers otherwise or a request fails. Success and
 * refusal clear both callbacks, and an empty back callback is what marks the login as settled. The
 * free functions do the parsing and arithmetic and keep no state.
 */
#include "game-loader/queue/LoginQueue.h"

#include "runtime/core/class_builder.h"
#include "runtime/modules/module_trust.h"
#include "runtime/util/random.h"

#include <cmath>

namespace gameloader::queue {

namespace {
// Empty fields are kept: "5||8" gives "5", "" and "8". At the last field bar is npos, and substr
// limits the oversized count to the end of the text.
std::vector<std::string> splitBars(const std::string& text) {
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;) {
        auto bar = text.find('|', start);
        fields.push_back(text.substr(start, bar - start));
        if (bar == std::string::npos) return fields;
        start = bar + 1;
    }
}
} // namespace

// The bounds are exclusive: place 100 still repeats after 5 seconds, 101 after 10 and 301 after
// 30.
double queueInterval(double place) {
    if (place > 300) return 30000;
    if (place > 200) return 20000;
    if (place > 100) return 10000;
    return 5000;
}

// 90000 ms is 90 seconds, one whole minute, so the result is 2. The -2 marker is returned before
// any division.
double queueWaitMinutes(double waitMs) {
    if (waitMs == -2) return -2;
    double seconds = std::trunc(waitMs / 1000);
    return std::trunc(seconds / 60) + 1;
}

LoginAnswer readLoginAnswer(pugi::xml_node answer) {
    LoginAnswer a;
    a.message = answer.attribute("message").value();
    // A bar in the message rules out success, whatever the other attributes say. "250|90000|1200"
    // gives place 250, wait 2, count "1200" and a repeat after 20000 ms.
    if (a.message.find('|') != std::string::npos) {
        auto fields = splitBars(a.message);
        double place = rt::textToNumber(fields[0]);
        double wait = fields.size() > 1 ? rt::textToNumber(fields[1]) : NAN;
        if (fields.size() >= 3 && fields[0].size() && fields[1].size() && std::isfinite(place) && std::isfinite(wait)) {
            a.kind = LoginAnswer::Kind::Queue;
            a.place = std::trunc(place);
            a.wait = queueWaitMinutes(wait);
            a.count = fields[2];
            a.intervalMs = queueInterval(a.place);
        }
        return a;
    }
    std::string userId = answer.attribute("userId").value();
    double id = rt::textToNumber(userId);
    bool hasUser = !userId.empty() && std::isfinite(id) && id != 0;
    // pugixml gives "" for a missing attribute, so with a finite, non-zero user id only the exact
    // text "false" prevents success.
    if (hasUser && std::string_view(answer.attribute("value").value()) != "false") a.kind = LoginAnswer::Kind::Success;
    return a;
}

LoginQueue::LoginQueue(std::string address, rt::HttpVariablesPtr variables, BackCall backCall, ErrorCall errorCall)
    : address_(std::move(address)), variables_(std::move(variables)), backCall_(std::move(backCall)),
      errorCall_(std::move(errorCall)) {}

LoginQueue::~LoginQueue() { cancelRepeat(); }

void LoginQueue::cancelRepeat() {
    if (repeat_) rt::EventLoop::instance().cancel(repeat_);
    repeat_ = 0;
}

void LoginQueue::load() {
    cancelRepeat();
    variables_->setVariable("rnd", rt::Value(rt::randomDouble()));
    auto request = std::make_shared<rt::HttpRequest>(address_);
    request->method = "POST";
    request->data = rt::Value(variables_);
    // One loader serves the first request and the repeats, so the listeners are attached once and
    // an answer is not handled twice.
    if (!loader_) {
        loader_ = std::make_shared<rt::HttpLoader>();
        listeners_ += loader_->addEventListener(rt::Event::COMPLETE, [this](rt::Event&) { onAnswer(); });
        listeners_ += loader_->addEventListener(rt::ErrorEvent::IO_ERROR, [this](rt::Event&) {
            rt::runtimeLog("request failed: " + address_ + " (" +
                           (loader_->status() ? "HTTP " + std::to_string(loader_->status()) : loader_->failureDetail()) +
                           ") after 1 attempt");
            if (onFailed) onFailed(loader_->status(), loader_->failureDetail());
            // Nobody listens for this kind: it reaches the shell as an uncaught error.
            dispatchEvent(std::make_shared<rt::ErrorEvent>(LOAD_ERROR, false, false, LOAD_ERROR_TEXT));
        });
    }
    loader_->load(request);
}

void LoginQueue::onAnswer() {
    cancelRepeat();
    if (!backCall_) return;
    auto doc = rt::XmlValue::parse(loader_->data.toString());
    auto root = doc->document()->document_element();
    auto answer = readLoginAnswer(root);
    switch (answer.kind) {
    case LoginAnswer::Kind::Queue: {
        // The copy keeps the function alive while it runs, even if the member is cleared
        // meanwhile. The check after the call schedules no repeat once the login has been settled.
        auto errorCall = errorCall_;
        errorCall(answer.message, 1, answer.wait, answer.place, answer.count);
        if (!backCall_) return;
        // The weak reference lets the queue be released while a repeat is pending; the queue must
        // be owned by a shared_ptr for this to work.
        repeat_ = rt::EventLoop::instance().callLater(answer.intervalMs, [weak = weak_from_this()] {
            if (auto self = std::static_pointer_cast<LoginQueue>(weak.lock())) {
                // This timer has already fired, so its id is cleared before load cancels whatever
                // is pending.
                self->repeat_ = 0;
                self->load();
            }
        });
        return;
    }
    case LoginAnswer::Kind::Success: {
        // Both callbacks go first, so no later answer reaches the caller.
        auto backCall = std::move(backCall_);
        // A moved-from std::function has an unspecified content, so it is set to null for the test
        // in onAnswer.
        backCall_ = nullptr;
        errorCall_ = nullptr;
        backCall(std::make_shared<rt::XmlValue>(doc->document(), root));
        return;
    }
    case LoginAnswer::Kind::Refusal: {
        auto errorCall = std::move(errorCall_);
        backCall_ = nullptr;
        errorCall_ = nullptr;
        errorCall(answer.message, 0, 0, 0, "");
        return;
    }
    }
}

VORNA_DEFINE_CLASS(LoginQueue, "queue.LoginQueue") {
    cls.method("load", &LoginQueue::load);
}

} // namespace gameloader::queue

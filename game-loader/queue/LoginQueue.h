#pragma once
// Sends the login and, while the site answers with a place in its queue, sends it again
// after an interval that grows with the place. Only one repeat is ever pending.
#include "runtime/core/xml.h"
#include "runtime/events/event_dispatcher.h"
#include "runtime/loop/event_loop.h"
#include "runtime/net/http.h"

#include <functional>
#include <optional>
#include <string>

namespace gameloader::queue {

// What one login answer means.
struct LoginAnswer {
    enum class Kind { Success, Refusal, Queue } kind = Kind::Refusal;
    std::string message;
    double wait = 0;   // minutes, or -2 while the site is estimating
    double place = 0;
    std::string count;
    double intervalMs = 0;
};
// The repeat interval for a place in the queue.
double queueInterval(double place);
// The wait shown: whole minutes plus one, or -2.
double queueWaitMinutes(double waitMs);
// Reads the answer element's attributes. Queue fields that are not numbers make a refusal
// with the message as received.
LoginAnswer readLoginAnswer(pugi::xml_node answer);

class LoginQueue : public rt::EventDispatcher {
    VORNA_OBJECT(LoginQueue, rt::EventDispatcher)
public:
    static constexpr const char* LOAD_ERROR = "SELECTLIST_LOAD_ERROR";
    static constexpr const char* LOAD_ERROR_TEXT = "Load selectList fail! please try again later!";
    using BackCall = std::function<void(rt::XmlPtr answer)>;
    using ErrorCall = std::function<void(std::string text, int kind, double wait, double place, std::string count)>;

    LoginQueue(std::string address, rt::HttpVariablesPtr variables, BackCall backCall, ErrorCall errorCall);
    ~LoginQueue() override;

    void load();
    // The login request itself failed (no answer, an error status): the status and the
    // transport's words. The login is not sent again by itself.
    std::function<void(int status, const std::string& detail)> onFailed;
    bool repeatPending() const { return repeat_ != 0; }
    const rt::HttpVariablesPtr& variables() const { return variables_; }

private:
    void onAnswer();
    void cancelRepeat();

    std::string address_;
    rt::HttpVariablesPtr variables_;
    BackCall backCall_;
    ErrorCall errorCall_;
    rt::HttpLoaderPtr loader_;
    rt::ListenerGroup listeners_;
    rt::EventLoop::TimerId repeat_ = 0;
};

} // namespace gameloader::queue

#pragma once
// Sends error reports to the game site: JSON posted as text, nothing awaited.
#include "shell/error_report.h"

#include <functional>
#include <memory>
#include <set>
#include <string>

namespace rt {
class HttpLoader;
}

namespace shell {

class ErrorReporter {
public:
    struct Facts {
        std::function<std::string()> version; // the application's version, "" when unreadable
        std::string os;
        bool mobile = false;
    };

    ErrorReporter(std::string baseAddress, Facts facts);
    ~ErrorReporter();

    void setUser(std::string user) { user_ = std::move(user); }
    const std::string& user() const { return user_; }
    // Within the limits: the fifth report is the last; the same first 200 characters once.
    void report(const std::string& text);
    int sent() const { return limiter_.count(); }

private:
    std::string base_;
    Facts facts_;
    std::string user_;
    ReportLimiter limiter_;
    // Requests in flight, kept alive until they end.
    std::set<std::shared_ptr<rt::HttpLoader>> inFlight_;
};

} // namespace shell

#pragma once
// The limits and the form of the shell's error reports.
#include <set>
#include <string>
#include <string_view>

namespace shell {

class ReportLimiter {
public:
    static constexpr int MAX_REPORTS = 5;
    static constexpr size_t MAX_CHARACTERS = 1500;
    static constexpr size_t KEY_CHARACTERS = 200;

    // The text to send (cut to its first 1500 characters), or empty when the report
    // is dropped: empty text, the fifth report already sent, or a key seen before.
    std::string admit(std::string_view text);
    int count() const { return count_; }

private:
    int count_ = 0;
    std::set<std::string> seen_;
};

struct ReportFields {
    std::string version;
    std::string os;
    bool mobile = false;
    std::string user;
    std::string error;
};

// The JSON body: app, version, os, mobile, user and error.
std::string reportJson(const ReportFields& fields);

// Removes the value of every "key=" pair from a text, so a sign-in key never
// reaches a log line or a report.
std::string redactSecrets(std::string_view text);

} // namespace shell

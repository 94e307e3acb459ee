#pragma once
// One-line error entries sent to the game site's log handler.
#include "runtime/core/class_builder.h"
#include "runtime/net/http.h"

namespace gameloader {

class ErrorLog : public rt::Object {
    VORNA_OBJECT(ErrorLog, rt::Object)
public:
    static constexpr int LEVEL = 5000;
    static constexpr const char* HANDLER = "logReuest";

    // "UserId:<user>  <message>"
    static std::string entryText(const rt::Value& userId, const std::string& message);
    static rt::HttpRequestPtr entryRequest(const rt::Value& userId, const std::string& message,
                                           const std::string& requestPath);
    // `config` is the site configuration's config element. Send failures are left unheard,
    // so they reach the uncaught-error path.
    static void sendLog(rt::Value userId, std::string message, rt::XmlPtr config);
};

} // namespace gameloader

/*
 * Builds an error entry as an HTTP request and sends it without making the caller wait for the
 * answer. sendLog takes the request path from the configuration, and entryRequest packs the level,
 * the text and a random number into the variables. Since the caller gets no handle back, a shared
 * set keeps the loader alive until an answer or status event releases it.
 */
#include "game-loader/utils/ErrorLog.h"

#include "game-loader/utils/SiteConfig.h"
#include "runtime/loop/event_loop.h"
#include "runtime/util/random.h"

#include <set>

namespace gameloader {

namespace {
// Loaders in flight; each lets go once its answer or failure has been delivered.
std::set<rt::HttpLoaderPtr>& inFlight() {
    static std::set<rt::HttpLoaderPtr> loaders;
    return loaders;
}
} // namespace

std::string ErrorLog::entryText(const rt::Value& userId, const std::string& message) {
    return "UserId:" + userId.toString() + "  " + message;
}

rt::HttpRequestPtr ErrorLog::entryRequest(const rt::Value& userId, const std::string& message,
                                          const std::string& requestPath) {
    auto vars = std::make_shared<rt::HttpVariables>();
    vars->setVariable("level", rt::Value(LEVEL));
    vars->setVariable("text", rt::Value(entryText(userId, message)));
    vars->setVariable("ran", rt::Value(rt::randomDouble()));
    auto request = std::make_shared<rt::HttpRequest>(requestPath + HANDLER);
    request->data = rt::Value(vars);
    return request;
}

void ErrorLog::sendLog(rt::Value userId, std::string message, rt::XmlPtr config) {
    // Without a configuration the path is empty and the request address is the handler name alone.
    std::string requestPath = config ? childValue(config->node(), "REQUEST_PATH") : std::string();
    auto loader = std::make_shared<rt::HttpLoader>();
    inFlight().insert(loader);
    // The listener holds the loader weakly, as a strong pointer stored in the loader's own
    // listener would keep it alive forever. The erase is posted so that the loader is not
    // destroyed while it is still dispatching. Both events may post one; the second finds nothing
    // to erase.
    auto release = [weak = std::weak_ptr<rt::HttpLoader>(loader)](rt::Event&) {
        rt::EventLoop::instance().post([weak] {
            if (auto l = weak.lock()) inFlight().erase(l);
        });
    };
    loader->addEventListener(rt::Event::COMPLETE, release);
    loader->addEventListener(rt::HTTPStatusEvent::HTTP_STATUS, release);
    loader->load(entryRequest(userId, message, requestPath));
}

VORNA_DEFINE_CLASS(ErrorLog, "utils.ErrorLog") {
    cls.staticMethod("sendLog", &ErrorLog::sendLog);
}

} // namespace gameloader

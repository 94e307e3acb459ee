// The login answer as the site sends it: an XML element whose attributes say success,
// refusal or a place in the queue; and the message text shown for its code.
#include "game-loader/queue/LoginQueue.h"
#include "game-loader/queue/LoginResultValue.h"
#include "runtime/core/error.h"
#include "runtime/core/xml.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    rt::XmlPtr doc;
    try {
        doc = rt::XmlValue::parse(text);
    } catch (const rt::Error&) {
        return 0;
    }
    auto root = doc->document()->document_element();
    auto answer = gameloader::queue::readLoginAnswer(root);
    if (answer.kind == gameloader::queue::LoginAnswer::Kind::Queue) {
        // A queue answer drives a timer: its interval must be one of the known steps.
        if (!(answer.intervalMs >= 5000 && answer.intervalMs <= 30000)) __builtin_trap();
        if (!std::isfinite(answer.place) || !std::isfinite(answer.wait)) __builtin_trap();
    }
    (void)gameloader::queue::LoginResultValue::getTipMessageByType(answer.message);
    return 0;
}

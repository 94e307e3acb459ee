/*
 * Picks an HTTP status out of the web view's error text, has rt::classifyNetFailure sort status
 * and text into a kind of failure, and answers with a Turkish sentence for that kind.
 */
#include "shell/dead_end.h"

#include "runtime/net/http.h"

#include <cstdlib>

namespace shell {

namespace {
constexpr const char* NO_SITE = "Oyun sitesine ulaşılamadı.";

// The status out of "page answered HTTP 404 (...)" or "HTTP status 404".
int statusIn(const std::string& text) {
    for (const char* mark : {"answered HTTP ", "HTTP status "}) {
        size_t at = text.find(mark);
        // atoi stops at the first character that is no digit, so "answered HTTP 404 (...)" gives
        // 404.
        if (at != std::string::npos) return std::atoi(text.c_str() + at + std::char_traits<char>::length(mark));
    }
    return 0;
}
} // namespace

std::string loginDeadEndText(const std::string& error) {
    int status = statusIn(error);
    switch (rt::classifyNetFailure(status, error)) {
    case rt::NetFailure::ErrorStatus:
        // Status 0 means that no number was found, and the bracket is then left out.
        return std::string("Giriş sayfası açılamadı: site bir hata bildirdi") +
               (status ? " (HTTP " + std::to_string(status) + ")" : std::string()) + ".";
    case rt::NetFailure::Refused:
        return std::string(NO_SITE) + "\nSite bağlantıyı reddetti; sunucu kapalı olabilir.";
    case rt::NetFailure::NameNotFound:
        return std::string(NO_SITE) + "\nSitenin adı bulunamadı; internet bağlantınızı denetleyin.";
    case rt::NetFailure::NoAnswer:
        return std::string(NO_SITE) + "\nSite yanıt vermedi; internet bağlantınızı denetleyin.";
    case rt::NetFailure::Other:
        break;
    }
    // Only failures of the kind Other get this far; the empty page is told apart by its wording
    // alone.
    if (error.find("empty page") != std::string::npos) return "Giriş sayfası açılamadı: site boş bir sayfa gönderdi.";
    return std::string("Giriş sayfası açılamadı.");
}

} // namespace shell

/*
 * Checks the text a player reads when the login page cannot be opened, from a table of raw error
 * strings and the exact Turkish text expected for each. Differently worded errors with one cause
 * must give the same text.
 */
#include "shell/dead_end.h"

#include <gtest/gtest.h>

namespace {

// The web view's words (the headless view's from the transport, the desktop engine's own)
// become the cause a player reads.
TEST(LoginDeadEnd, TheCauseInWords) {
    // Opens the texts for a site that could not be reached; errors about the page itself start
    // with another sentence and name the HTTP status where there is one, as with 404. An error
    // that fits no known cause gets that sentence alone.
    const std::string noSite = "Oyun sitesine ulaşılamadı.\n";
    const struct {
        const char* error;
        std::string text;
    } cases[] = {
        {"Failed to connect to 127.0.0.1 port 9 after 0 ms: Couldn't connect to server (http://x/giris.jsp)",
         noSite + "Site bağlantıyı reddetti; sunucu kapalı olabilir."},
        {"Could not connect: Connection refused (http://x/giris.jsp)",
         noSite + "Site bağlantıyı reddetti; sunucu kapalı olabilir."},
        {"Could not resolve host: oyun.vorna.example (https://oyun.vorna.example/giris.jsp)",
         noSite + "Sitenin adı bulunamadı; internet bağlantınızı denetleyin."},
        {"Error resolving “oyun.vorna.example”: Name or service not known",
         noSite + "Sitenin adı bulunamadı; internet bağlantınızı denetleyin."},
        {"Operation timed out after 30000 milliseconds", noSite + "Site yanıt vermedi; internet bağlantınızı denetleyin."},
        {"no answer", noSite + "Site yanıt vermedi; internet bağlantınızı denetleyin."},
        {"page answered HTTP 404 (http://x/giris.jsp)", "Giriş sayfası açılamadı: site bir hata bildirdi (HTTP 404)."},
        {"empty page (http://x/giris.jsp)", "Giriş sayfası açılamadı: site boş bir sayfa gönderdi."},
        {"address not allowed (file:///etc/passwd)", "Giriş sayfası açılamadı."},
    };
    // The raw error is printed on a mismatch, since the loop gives no other hint of which row
    // failed.
    for (const auto& c : cases)
        EXPECT_EQ(shell::loginDeadEndText(c.error), c.text) << c.error;
}

} // namespace

// The site configuration document and the select list: the config element, the site node
// of the first site code it names, the secure-address rewrite and the site's RSA key.
#include "game-loader/utils/SiteConfig.h"
#include "runtime/core/error.h"
#include "runtime/core/xml.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        (void)gameloader::readSelectList(text);
    } catch (const rt::Error&) {
    }
    std::shared_ptr<rt::XmlValue> doc;
    try {
        doc = rt::XmlValue::parse(text);
    } catch (const rt::Error&) {
        return 0;
    }
    pugi::xml_document& document = *doc->document();
    gameloader::convertToHttps(document);
    auto config = gameloader::findConfig(document);
    if (!config) return 0;
    auto first = config.select_node(".//NODE").node();
    auto site = gameloader::findSiteNode(config, first.attribute("site").value());
    (void)gameloader::childValue(config, "REQUEST_PATH");
    try {
        (void)gameloader::readRsaKey(site);
    } catch (const rt::Error&) {
    }
    return 0;
}

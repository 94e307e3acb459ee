#pragma once
// Reading the site configuration document: the config element, the site node, the
// secure-address rewrite and the site's RSA key. Every input here came from the network.
#include "runtime/core/xml.h"
#include "runtime/util/rsa.h"

#include <memory>
#include <optional>
#include <string>

namespace gameloader {

class RSAKey;

// The first `config` element anywhere below the root (the root itself does not count).
pugi::xml_node findConfig(const pugi::xml_document& doc);
// The first NODE below `config` whose `site` is the site code; empty when none.
pugi::xml_node findSiteNode(pugi::xml_node config, const std::string& siteCode);
// The `value` attribute of the first child element of that name; "" when missing.
std::string childValue(pugi::xml_node parent, const char* name);

// Rewrites root/source/value attributes below the root to the secure scheme and drops the
// first ":8080". A value that already uses the secure scheme keeps its scheme; UPLOAD_PATH
// with a value is left alone with its children.
void convertToHttps(pugi::xml_document& doc);
std::string secureAddress(std::string value);

// The key of a site node's RSAKey element. ArgumentError when a part is missing, is not
// Base64, is zero, or the key is too short for the padding.
rt::RsaPublicKey readRsaKey(pugi::xml_node siteNode);
// The same key as the account record's `RSAkey` holds it, with the site's two texts.
std::shared_ptr<RSAKey> readSiteKey(pugi::xml_node siteNode);

// What the select list says about the account.
struct SelectListEntry {
    bool hasItem = false;
    bool active = false;
    double userId = 0;
};
// A document that is not XML raises the runtime's XML error.
SelectListEntry readSelectList(std::string_view text);

} // namespace gameloader

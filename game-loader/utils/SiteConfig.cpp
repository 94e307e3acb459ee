/*
 * Finds and checks values in the site's XML documents. findConfig() leads to the config element,
 * findSiteNode() from there to the site's node, and the key readers work on that node.
 * convertToHttps() changes the document in place, so addresses read before it still have their old
 * form. Searches and the rewrite share one descendant walk, whose callback returns whether to go
 * into a node's children.
 */
#include "game-loader/utils/SiteConfig.h"

#include "game-loader/utils/RSAKey.h"

#include "runtime/core/error.h"
#include "runtime/util/base64.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace gameloader {

namespace {

// Once a match is found the callback refuses every further node, so `found` keeps the first one.
// The result is an empty node when nothing matches.
pugi::xml_node firstDescendant(pugi::xml_node parent, const char* name) {
    pugi::xml_node found;
    rt::forEachDescendant(parent, [&](pugi::xml_node n) {
        if (found || n.type() != pugi::node_element) return false;
        if (std::string_view(n.name()) == name) found = n;
        return !found;
    });
    return found;
}

void convertChildren(pugi::xml_node parent) {
    rt::forEachDescendant(parent, [](pugi::xml_node child) {
        if (child.type() != pugi::node_element) return false;
        // Returning false also keeps the walk out of the children. An UPLOAD_PATH with an empty
        // value is treated like any other element.
        if (std::string_view(child.name()) == "UPLOAD_PATH" && *child.attribute("value").value()) return false;
        for (const char* name : {"root", "source", "value"}) {
            auto attr = child.attribute(name);
            if (attr && *attr.value()) attr.set_value(secureAddress(attr.value()).c_str());
        }
        return true;
    });
}

std::vector<std::uint8_t> decodeKeyPart(pugi::xml_node key, const char* name) {
    auto attr = key.attribute(name);
    if (!attr) throw rt::ArgumentError(std::string("RSA key without ") + name);
    auto bytes = rt::base64Decode(attr.value());
    // all_of is true for an empty list as well, so a part that decodes to no bytes is refused too.
    if (std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b == 0; }))
        throw rt::ArgumentError(std::string("RSA key ") + name + " is zero");
    return bytes;
}

} // namespace

pugi::xml_node findConfig(const pugi::xml_document& doc) {
    auto root = doc.document_element();
    return root ? firstDescendant(root, "config") : pugi::xml_node();
}

pugi::xml_node findSiteNode(pugi::xml_node config, const std::string& siteCode) {
    for (auto node : config.select_nodes(".//NODE"))
        if (node.node().attribute("site").value() == siteCode) return node.node();
    return {};
}

std::string childValue(pugi::xml_node parent, const char* name) {
    return parent.child(name).attribute("value").value();
}

std::string secureAddress(std::string value) {
    auto at = value.find("http");
    // Built by concatenation: GCC 12 reports a false overlap for insert() here at -O2.
    if (at != std::string::npos && value.compare(at, 5, "https") != 0)
        value = value.substr(0, at + 4) + 's' + value.substr(at + 4);
    auto port = value.find(":8080");
    if (port != std::string::npos) value.erase(port, 5);
    return value;
}

void convertToHttps(pugi::xml_document& doc) {
    if (auto root = doc.document_element()) convertChildren(root);
}

rt::RsaPublicKey readRsaKey(pugi::xml_node siteNode) {
    auto key = siteNode.child("RSAKey");
    if (!key) throw rt::ArgumentError("site node without RSAKey");
    auto modulus = decodeKeyPart(key, "PublicKeyModulus");
    auto exponent = decodeKeyPart(key, "publicExponent");
    return rt::RsaPublicKey::fromModulusExponentBytes(modulus, exponent);
}

// readRsaKey() throws before the texts are touched, so an RSAKey made here always has a usable key
// beside them.
std::shared_ptr<RSAKey> readSiteKey(pugi::xml_node siteNode) {
    rt::RsaPublicKey key = readRsaKey(siteNode);
    pugi::xml_node texts = siteNode.child("RSAKey");
    return std::make_shared<RSAKey>(std::move(key), texts.attribute("PublicKeyModulus").value(),
                                    texts.attribute("publicExponent").value());
}

SelectListEntry readSelectList(std::string_view text) {
    auto doc = rt::XmlValue::parse(text);
    SelectListEntry entry;
    auto root = doc->document()->document_element();
    // The search looks only below its starting node, so a root that is itself the Item needs its
    // own test.
    pugi::xml_node item = root && std::string_view(root.name()) == "Item" ? root : firstDescendant(root, "Item");
    if (!item) return entry;
    entry.hasItem = true;
    entry.active = std::string_view(item.attribute("Active").value()) == "true";
    char* end = nullptr;
    const char* id = item.attribute("ID").value();
    double n = std::strtod(id, &end);
    // strtod reads as far as the number goes: "12.9" gives 12, while "x" or an empty ID leaves
    // `end` at the start and gives 0, as does an infinite value.
    entry.userId = (end != id && std::isfinite(n)) ? std::trunc(n) : 0;
    return entry;
}

} // namespace gameloader

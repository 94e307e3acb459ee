/*
 * Checks the readers of the site configuration and the select list against small documents written
 * in the tests. Configuration tests parse a text with pugixml, run a reader or the address rewrite
 * on the tree and compare node values; select list tests pass the text straight in. The key tests
 * go on to the RSAKey object and call it by name. No state is shared between tests, so they can
 * run in any order.
 */
#include "game-loader/utils/RSAKey.h"
#include "game-loader/utils/SiteConfig.h"
#include "runtime/core/object.h"

#include "runtime/core/error.h"
#include "runtime/tests/support/nested_xml.h"

#include <gtest/gtest.h>

using namespace gameloader;

namespace {

// pugixml nodes are only handles into their document, so a caller has to keep the returned pointer
// for as long as it uses nodes from it. EXPECT is used because ASSERT cannot stand in a function
// that returns a value.
std::shared_ptr<pugi::xml_document> doc(const char* text) {
    auto d = std::make_shared<pugi::xml_document>();
    EXPECT_TRUE(d->load_string(text));
    return d;
}

// A 16-byte odd modulus and exponent 65537.
constexpr const char* MODULUS = "wQIDBAUGBwgJCgsMDQ4PAQ==";

using rt::test::nestedXml;

} // namespace

// With 200000 levels, a walk that called itself once per level would exhaust the stack, so this
// holds the search, the rewrite and the select list reader to an iterative walk.
TEST(SiteConfig, DeeplyNestedDocumentsAreReadWithoutRecursion) {
    auto d = std::make_shared<pugi::xml_document>();
    ASSERT_TRUE(d->load_string(("<site>" + nestedXml(200000, R"(<config><P value="http://x:8080/"/></config>)") +
                                "</site>").c_str()));
    convertToHttps(*d);
    EXPECT_EQ(childValue(findConfig(*d), "P"), "https://x/");
    auto entry = readSelectList("<Result>" + nestedXml(200000, R"(<Item ID="42" Active="true"/>)") + "</Result>");
    EXPECT_TRUE(entry.hasItem && entry.active);
    EXPECT_EQ(entry.userId, 42);
}

// Only root, source and value are rewritten, so `other` keeps its address. UPLOAD_PATH has a value
// and is skipped together with the X below it.
TEST(SiteConfig, HttpsConversionRewritesAddressesButNotUploadPathOrSecureOnes) {
    auto d = doc(R"(<site><config>
        <REQUEST_PATH value="http://game.example:8080/"/>
        <ResourcePath value="https://cdn.example/res/"/>
        <UPLOAD_PATH value="http://up.example:8080/"><X value="http://inner:8080/"/></UPLOAD_PATH>
        <Skin root="http://a:8080/r" source="http://b/s" other="http://c:8080/"/>
        <Empty value=""/>
      </config></site>)");
    convertToHttps(*d);
    auto config = findConfig(*d);
    EXPECT_EQ(childValue(config, "REQUEST_PATH"), "https://game.example/");
    EXPECT_EQ(childValue(config, "ResourcePath"), "https://cdn.example/res/");
    EXPECT_EQ(childValue(config, "UPLOAD_PATH"), "http://up.example:8080/");
    EXPECT_EQ(std::string(config.child("UPLOAD_PATH").child("X").attribute("value").value()), "http://inner:8080/");
    auto skin = config.child("Skin");
    EXPECT_EQ(std::string(skin.attribute("root").value()), "https://a/r");
    EXPECT_EQ(std::string(skin.attribute("source").value()), "https://b/s");
    EXPECT_EQ(std::string(skin.attribute("other").value()), "http://c:8080/");
    EXPECT_EQ(childValue(config, "Empty"), "");
}

// A root named config is not found, whereas one two levels below the root is.
TEST(SiteConfig, ConfigElementIsLookedForBelowTheRootOnly) {
    EXPECT_FALSE(findConfig(*doc("<config><VERSION value='1'/></config>")));
    EXPECT_TRUE(findConfig(*doc("<site><a><config/></a></site>")));
}

TEST(SiteConfig, FirstNodeOfTheSiteCodeGivesTheKey) {
    auto d = doc(R"(<site><config><NODES>
        <NODE site="other"><SITE value="o"/></NODE>
        <NODE site="vorna"><SITE value="first"/></NODE>
        <NODE site="vorna"><SITE value="second"/></NODE>
      </NODES></config></site>)");
    auto config = findConfig(*d);
    EXPECT_EQ(childValue(findSiteNode(config, "vorna"), "SITE"), "first");
    EXPECT_FALSE(findSiteNode(config, "none"));
}

// Each bad row breaks a single part and must throw instead of giving an unusable key. The good row
// has a 16-byte modulus, which is also the block size.
TEST(SiteConfig, RsaKeyRefusesBadParts) {
    struct Case { std::string modulus, exponent; bool ok; };
    const Case cases[] = {
        {MODULUS, "AQAB", true},
        {"AAAAAAAAAAAAAAAAAAAAAA==", "AQAB", false},  // zero modulus
        {MODULUS, "AAAA", false},                     // zero exponent
        {"wQIDBAUGBwgJCgE=", "AQAB", false},          // 11 bytes: no room for padding
        {"!!!", "AQAB", false},
    };
    for (const auto& c : cases) {
        auto d = doc(("<NODE><RSAKey PublicKeyModulus='" + c.modulus + "' publicExponent='" + c.exponent + "'/></NODE>").c_str());
        auto node = d->document_element();
        if (c.ok) {
            EXPECT_EQ(readRsaKey(node).blockSize(), 16u) << c.modulus;
        } else {
            EXPECT_THROW(readRsaKey(node), rt::Error) << c.modulus << " " << c.exponent;
        }
    }
    auto bare = doc("<NODE/>");
    EXPECT_THROW(readRsaKey(bare->document_element()), rt::Error);
}

TEST(SiteConfig, TheAccountRecordCarriesTheSiteKeyItself) {
    auto d = doc((std::string("<NODE><RSAKey PublicKeyModulus='") + MODULUS + "' publicExponent='AQAB'/></NODE>").c_str());
    // Holding the key as a plain object value proves that its fields and encrypt() can be reached
    // through the registered names alone.
    rt::Value held(rt::ObjectPtr(readSiteKey(d->document_element())));
    auto key = held.object();
    ASSERT_TRUE(key);
    EXPECT_EQ(key->get("modulus").toString(), MODULUS);
    EXPECT_EQ(key->get("exponent").toString(), "AQAB");
    // By name, as the host game reaches it: Base64 of one 16-byte block.
    const rt::Value text[] = {rt::Value("abc")}; // up to 5 bytes fit one 16-byte block
    // Base64 writes 4 characters for every 3 bytes begun, so 16 bytes need 6 groups, which is 24
    // characters.
    EXPECT_EQ(key->call("encrypt", text).toString().size(), 24u);
}

// The first Item counts even when a later one is active. An ID that is not a number gives user 0
// without an error, but text that is not XML throws.
TEST(SiteConfig, FirstSelectListItemDecides) {
    auto e = readSelectList(R"(<Result><Item ID="12" Active="false"/><Item ID="13" Active="true"/></Result>)");
    EXPECT_TRUE(e.hasItem);
    EXPECT_FALSE(e.active);
    EXPECT_EQ(e.userId, 12);
    auto none = readSelectList("<Result/>");
    EXPECT_FALSE(none.hasItem);
    EXPECT_EQ(none.userId, 0);
    EXPECT_EQ(readSelectList(R"(<R><g><Item ID="x" Active="true"/></g></R>)").userId, 0);
    EXPECT_THROW(readSelectList("not xml <"), rt::Error);
}

/*
 * Feeds small sets of start parameters to readStartParameters and checks the LoaderStart that
 * comes back. The table test sets one parameter per row and compares four results, so a row also
 * shows that its parameter leaves the other results at their defaults. The second test covers the
 * account record: sign-in fields taken from the input, and a key derived from the generated
 * temporary password.
 */
#include "game-loader/StartParameters.h"

#include "runtime/util/md5.h"

#include <gtest/gtest.h>

using namespace gameloader;

namespace {
// The fixed seed makes each run draw the same numbers, so a failure can be repeated.
LoaderStart start(std::initializer_list<std::pair<const char*, const char*>> values) {
    rt::ValueMap params;
    for (auto& [k, v] : values) params.set(k, rt::Value(v));
    rt::SeededRandom random(7);
    return readStartParameters(params, random);
}
} // namespace

TEST(StartParameters, LoginTypeConfigCustomAndHttps) {
    struct Case { const char* name; const char* value; std::string loginType, config, custom; std::optional<bool> https; };
    // Unaccepted values fall back: login type 7 gives "1", and the one-character config "x" gives
    // config.xml while "ab" is taken as it is.
    const Case cases[] = {
        {"logintype", "7", "1", "config.xml", "", std::nullopt},
        {"logintype", "2", "2", "config.xml", "", std::nullopt},
        {"logintype", "4", "4", "config.xml", "", std::nullopt},
        {"config", "x", "1", "config.xml", "", std::nullopt},
        {"config", "ab", "1", "ab", "", std::nullopt},
        {"custom", "fb", "1", "config.xml", "true", std::nullopt},
        {"custom", "web", "1", "config.xml", "false", std::nullopt},
        {"http", "https:", "1", "config.xml", "", true},
        {"http", "http:", "1", "config.xml", "", false},
    };
    for (const auto& c : cases) {
        auto s = start({{c.name, c.value}});
        EXPECT_EQ(s.loginType, c.loginType) << c.name << "=" << c.value;
        EXPECT_EQ(s.configAddress, c.config) << c.name << "=" << c.value;
        EXPECT_EQ(s.account->get("custom").toString(), c.custom) << c.name << "=" << c.value;
        EXPECT_EQ(s.fromHttps, c.https) << c.name << "=" << c.value;
    }
}

TEST(StartParameters, AccountRecordCarriesTheSignInAndAFreshKey) {
    auto s = start({{"user", "ayşe"}, {"key", "k1"}, {"site", "vorna"}, {"p2", "x"}, {"rid", "9"}});
    auto& a = *s.account;
    EXPECT_EQ(a.get("user").toString(), "ayşe");
    EXPECT_EQ(a.get("password").toString(), "k1");
    EXPECT_EQ(a.get("site").toString(), "vorna");
    EXPECT_EQ(a.get("userId").toString(), "0");
    // The key must be the MD5 of this exact text, so both are read from the same record.
    std::string temp = a.get("tempPassword").toString();
    EXPECT_LT(std::stoll(temp), 10000000);
    EXPECT_EQ(a.get("key").toString(), rt::md5Hex(temp));
    EXPECT_EQ(start({}).account->get("user").toString(), "");
}

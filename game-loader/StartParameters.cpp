/*
 * Copies the start parameters into a fresh account record and replaces the loader's defaults only
 * where a parameter holds a usable value.
 */
#include "game-loader/StartParameters.h"

#include "runtime/util/md5.h"

namespace gameloader {

namespace {
// A missing parameter reads as an empty string, so the tests below need no null case.
std::string text(const rt::ValueMap& parameters, const char* name) {
    auto v = parameters.get(name);
    return v.isNullish() ? std::string() : v.toString();
}
} // namespace

LoaderStart readStartParameters(const rt::ValueMap& parameters, rt::RandomSource& random) {
    LoaderStart start;
    start.account = std::make_shared<rt::ValueMap>();
    auto& account = *start.account;
    account.set("site", rt::Value(text(parameters, "site")));
    account.set("user", rt::Value(text(parameters, "user")));
    account.set("password", rt::Value(text(parameters, "key")));
    account.set("userId", rt::Value(0));
    account.set("p2", rt::Value(text(parameters, "p2")));
    std::string custom = text(parameters, "custom");
    // Three outcomes: empty stays empty, "fb" becomes "true", anything else "false".
    account.set("custom", rt::Value(custom.empty() ? "" : custom == "fb" ? "true" : "false"));
    account.set("rid", rt::Value(text(parameters, "rid")));
    std::string tempPassword = std::to_string(random.nextInt(0, 10000000));
    account.set("tempPassword", rt::Value(tempPassword));
    // The account's `key` is the hash of the temporary password just drawn; the parameter named
    // "key" went into `password` above.
    account.set("key", rt::Value(rt::md5Hex(tempPassword)));

    std::string loginType = text(parameters, "logintype");
    if (loginType == "1" || loginType == "2" || loginType == "3" || loginType == "4") start.loginType = loginType;
    std::string config = text(parameters, "config");
    // An empty or one-character address keeps the default.
    if (config.size() > 1) start.configAddress = config;
    std::string http = text(parameters, "http");
    // The colon is part of the match: "https:" gives true, "https" gives false.
    if (!http.empty()) start.fromHttps = http == "https:";
    return start;
}

} // namespace gameloader

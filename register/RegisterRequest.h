#pragma once
// The game site's character registration ("visualizeregister"): its form variables and
// how its answer reads; and the publisher's notification of a new player.
#include "register/HeroTable.h"
#include "runtime/core/value.h"
#include "runtime/net/http.h"

#include <optional>
#include <string>
#include <string_view>

namespace creation {

struct RegisterAnswer {
    enum class Kind { Success, Refusal, Unreadable };
    Kind kind = Kind::Unreadable;
    std::string message;
};

class RegisterRequest {
public:
    static constexpr const char* ADDRESS = "visualizeregister";

    static rt::HttpVariablesPtr variables(const rt::ValueMap& account, const std::string& nickname, bool skipNovice,
                                          const Hero& hero, bool desktop, double random);
    // `value` "true" with `type` 0 or 3 (none counts as 0) is a success; any other element
    // is a refusal; a body that is no XML element is unreadable.
    static RegisterAnswer read(std::string_view body);
};

// For site codes "pellor_N": the publisher's assistant hears of every new player.
class PublisherNotice {
public:
    static constexpr const char* PUBLISHER = "pellor";
    static constexpr const char* SETTING_FILE = "yayinci-asistan.txt";

    // N of "pellor_N[_...]", or none.
    static std::optional<long long> numberOf(std::string_view siteCode);
    // The first line of the setting with "{N}" replaced by the number; none when the
    // setting is absent, empty or not an http(s) address.
    static std::optional<std::string> addressFor(long long n, std::string_view setting);
    // The setting as the storage directory holds it ("" when absent).
    static std::string readSetting();
    // The notification's request, or none when it does not apply.
    static rt::HttpRequestPtr request(const rt::ValueMap& account, std::string_view setting, double random);
};

} // namespace creation

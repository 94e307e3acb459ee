/*
 * Builds the form variables for a registration, classifies the XML answer, and prepares the
 * separate publisher notice. The notice passes through two gates: the site code must yield a
 * number, and the stored setting must yield an address; if either fails, request returns null and
 * callers must test for it. Nothing here sends anything, so the caller owns the loading and its
 * errors.
 */
#include "register/RegisterRequest.h"

#include "runtime/core/xml.h"
#include "runtime/io/files.h"
#include "runtime/util/text.h"

#include <charconv>

namespace creation {

rt::HttpVariablesPtr RegisterRequest::variables(const rt::ValueMap& account, const std::string& nickname,
                                                bool skipNovice, const Hero& hero, bool desktop, double random) {
    auto vars = std::make_shared<rt::HttpVariables>();
    // The flag travels as the words "true" or "false", unlike jumpnovice below, which is sent as 1
    // or 0.
    vars->setVariable("client", rt::Value(desktop ? "true" : "false"));
    vars->setVariable("userid", account.get("userId"));
    vars->setVariable("nickname", rt::Value(nickname));
    vars->setVariable("jumpnovice", rt::Value(skipNovice ? 1 : 0));
    vars->setVariable("camp", rt::Value(1));
    vars->setVariable("sex", rt::Value(hero.sex));
    vars->setVariable("icon", rt::Value(hero.icon));
    vars->setVariable("username", account.get("user"));
    vars->setVariable("site", account.get("site"));
    vars->setVariable("key", account.get("key"));
    vars->setVariable("ran", rt::Value(random));
    return vars;
}

RegisterAnswer RegisterRequest::read(std::string_view body) {
    pugi::xml_document doc;
    // The default answer has kind Unreadable, so the early return needs no further setup.
    if (!doc.load_buffer(body.data(), body.size()) || !doc.document_element()) return {};
    pugi::xml_node e = doc.document_element();
    RegisterAnswer answer;
    answer.message = e.attribute("message").value();
    // Only a missing attribute becomes "0"; an attribute that is present but empty stays empty and
    // makes the answer a refusal.
    std::string type = e.attribute("type") ? e.attribute("type").value() : "0";
    bool ok = std::string_view(e.attribute("value").value()) == "true" && (type == "0" || type == "3");
    answer.kind = ok ? RegisterAnswer::Kind::Success : RegisterAnswer::Kind::Refusal;
    return answer;
}

std::optional<long long> PublisherNotice::numberOf(std::string_view site) {
    auto parts = rt::split(site, "_");
    if (parts.size() < 2 || parts[0] != PUBLISHER) return std::nullopt;
    const std::string& n = parts[1];
    long long value = 0;
    auto [end, ec] = std::from_chars(n.data(), n.data() + n.size(), value);
    // The whole part must be consumed: "pellor_12_x" yields 12 because the split removed the rest,
    // while "pellor_12a" stops at the letter and yields none.
    if (ec != std::errc() || end != n.data() + n.size() || n.empty()) return std::nullopt;
    return value;
}

std::optional<std::string> PublisherNotice::addressFor(long long n, std::string_view setting) {
    std::string line(setting.substr(0, setting.find_first_of("\r\n")));
    line = rt::trim(line);
    if (line.rfind("http://", 0) != 0 && line.rfind("https://", 0) != 0) return std::nullopt;
    const std::string number = std::to_string(n);
    // The loop ends because the inserted number never contains the marker. With 7, "s{N}-{N}"
    // becomes "s7-7".
    for (size_t at; (at = line.find("{N}")) != std::string::npos;) line.replace(at, 3, number);
    return line;
}

std::string PublisherNotice::readSetting() {
    try {
        auto file = rt::FileRef::storage(SETTING_FILE);
        return file.exists() ? file.readText(4096) : std::string();
    } catch (const std::exception&) {
        // A read failure becomes an empty setting, which addressFor rejects, so no notice is
        // built.
        return {};
    }
}

rt::HttpRequestPtr PublisherNotice::request(const rt::ValueMap& account, std::string_view setting, double random) {
    std::string site = account.get("site").toString();
    auto n = numberOf(site);
    if (!n) return nullptr;
    auto address = addressFor(*n, setting);
    if (!address) return nullptr;
    auto vars = std::make_shared<rt::HttpVariables>();
    vars->setVariable("username", account.get("user"));
    vars->setVariable("site", rt::Value(site));
    vars->setVariable("type", rt::Value(4));
    vars->setVariable("rnd", rt::Value(random));
    // The name is appended with no separator, so the setting's line must end with its own slash.
    auto request = std::make_shared<rt::HttpRequest>(*address + "playerNotify");
    request->data = rt::Value(vars);
    return request;
}

} // namespace creation

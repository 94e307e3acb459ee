/*
 * Limits error reports, builds their JSON body and masks key values in text. admit is the one
 * stateful part: it counts accepted texts and remembers how they began.
 */
#include "shell/error_report.h"

#include "shell/text_rules.h"

#include <nlohmann/json.hpp>

namespace shell {

std::string ReportLimiter::admit(std::string_view text) {
    if (count_ >= MAX_REPORTS || text.empty()) return {};
    std::string cut = firstCharacters(text, MAX_CHARACTERS);
    std::string key = firstCharacters(cut, KEY_CHARACTERS);
    // Texts that share their first 200 characters count as one report, and a repeat does not use
    // up a slot.
    if (!seen_.insert(key).second) return {};
    ++count_;
    return cut;
}

std::string reportJson(const ReportFields& f) {
    nlohmann::json j;
    j["app"] = "air";
    j["version"] = f.version;
    j["os"] = f.os;
    j["mobile"] = f.mobile;
    j["user"] = f.user;
    j["error"] = f.error;
    // Texts cut at a character boundary are valid UTF-8; anything else is replaced, never thrown.
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string redactSecrets(std::string_view text) {
    std::string out;
    size_t i = 0;
    while (i < text.size()) {
        size_t at = text.find("key=", i);
        if (at == std::string_view::npos) {
            out.append(text.substr(i));
            break;
        }
        // The name must be exactly "key": "?key=abc&x=1" becomes "?key=***&x=1", while "monkey=5"
        // is left as it is.
        bool ownName = at == 0 || text[at - 1] == '?' || text[at - 1] == '&' || text[at - 1] == ' ' ||
                       text[at - 1] == '"' || text[at - 1] == '\'';
        out.append(text.substr(i, at + 4 - i));
        i = at + 4;
        if (!ownName) continue;
        size_t end = i;
        while (end < text.size() && text[end] != '&' && text[end] != '#' && text[end] != ' ' &&
               text[end] != '"' && text[end] != '\'' && text[end] != '\n' && text[end] != '\r')
            ++end;
        // An empty value gets no mask. The character that ended the value is copied by the next
        // round.
        if (end > i) out.append("***");
        i = end;
    }
    return out;
}

} // namespace shell

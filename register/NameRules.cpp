/*
 * Checks a name in a fixed order and reports the first failure: empty, too short, too long, then
 * forbidden content. Lengths come from utils::CodePage, not from the size of the UTF-8 string.
 */
#include "register/NameRules.h"

#include "manager/FilterWordManager.h"
#include "runtime/util/text.h"
#include "utils/CodePage.h"

namespace creation {

const std::string& NameRules::codeSet() {
    return utils::CodePage::defaultCodeSet();
}

size_t NameRules::byteLength(std::string_view utf8) {
    return utils::CodePage::byteLength(utf8);
}

size_t NameRules::byteLength(std::string_view utf8, const std::string& set) {
    return utils::CodePage::byteLength(utf8, set);
}

std::string NameRules::fromField(std::string text) {
    // Only the first carriage return goes; a later one stays in the name and is checked with it.
    if (auto at = text.find('\r'); at != std::string::npos) text.erase(at, 1);
    return text;
}

std::string NameRules::check(std::string_view name) {
    if (name.empty()) return EMPTY_KEY;
    size_t bytes = byteLength(name);
    if (bytes < MIN_LENGTH) return SHORT_KEY;
    if (bytes > MAX_LENGTH) return LONG_KEY;
    // Bytes that are not UTF-8, or what pasting them left behind (U+FFFD), are no
    // character the filter could allow.
    if (!rt::isWellFormedUtf8(name) || name.find("\xEF\xBF\xBD") != std::string_view::npos) return FORBIDDEN_KEY;
    // A name that the word filter would change in any way counts as forbidden.
    if (manager::FilterWordManager::containUnableChar(name) || manager::FilterWordManager::filterWrod(name) != name)
        return FORBIDDEN_KEY;
    return "";
}

} // namespace creation

/*
 * Serves texts by key from one static table, filling numbered placeholders on lookup. Setup stores
 * a pointer to the table the analyzer filled, so both share it, and the replace functions edit
 * those same entries in place for later lookups. Until setup has delivered a table, lookups give
 * an empty text and replacements do nothing. The end of the file registers the same functions for
 * calls by class and method name.
 */
#include "manager/LanguageMgr.h"

#include "loader/DisplayLoader.h"
#include "manager/DeficiencyLanguage.h"
#include "runtime/util/regex.h"

namespace manager {

void LanguageMgr::setup(const loader::LanguageAnalyzerPtr& analyzer) {
    joinFramework();
    if (analyzer) table_ = analyzer->languages;
}

// Copies the text in one pass: plain stretches go out as they are, and scanning resumes behind
// each filled placeholder, so inserted text is not scanned.
std::string LanguageMgr::fillPlaceholders(std::string_view text, rt::Args args) {
    std::string out;
    out.reserve(text.size() + 16);
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t open = text.find('{', pos);
        if (open == std::string_view::npos) break;
        std::size_t digitsEnd = open + 1;
        std::size_t index = 0;
        bool tooLarge = false;
        while (digitsEnd < text.size() && text[digitsEnd] >= '0' && text[digitsEnd] <= '9') {
            // Stops the index from growing once it exceeds the argument count, so a long run of
            // digits cannot overflow it. With two arguments, "{999}" reads 9, then sets tooLarge
            // at the second digit.
            if (index > args.size()) tooLarge = true; // already past every argument
            else index = index * 10 + std::size_t(text[digitsEnd] - '0');
            ++digitsEnd;
        }
        // No digits, or no closing brace right after them: just the "{" is copied and the scan
        // goes on behind it. That lets "{{0}}" with the argument 5 become "{5}".
        if (digitsEnd == open + 1 || digitsEnd >= text.size() || text[digitsEnd] != '}') {
            out.append(text.substr(pos, open + 1 - pos));
            pos = open + 1;
            continue;
        }
        out.append(text.substr(pos, open - pos));
        if (!tooLarge && index < args.size())
            out += args[index].toString();
        else
            out += "{}";
        pos = digitsEnd + 1;
    }
    out.append(text.substr(std::min(pos, text.size())));
    return out;
}

std::string LanguageMgr::GetTranslation(std::string_view key, rt::Args args) {
    if (!table_) return {};
    std::string text;
    // Without arguments the stored text is returned unfilled, so its "{0}" stays visible.
    if (auto it = table_->find(key); it != table_->end()) text = args.empty() ? it->second : fillPlaceholders(it->second, args);
    // An entry that exists but is empty is reported like a missing key.
    if (text.empty() && loader::DisplayLoader::isDebug) DeficiencyLanguage::instance().saveDeficiencyKey(std::string(key));
    return text;
}

void LanguageMgr::replaceTranslation(std::string_view key, std::string_view pattern, std::string_view replacement) {
    if (!table_) return;
    auto it = table_->find(key);
    if (it == table_->end()) return;
    rt::RegExp re(pattern, "gi");
    it->second = re.replace(it->second, replacement);
}

void LanguageMgr::replaceTansByKey(std::string_view targetKey, std::string_view sourceKey) {
    if (!table_) return;
    auto source = table_->find(sourceKey);
    if (source == table_->end()) {
        if (auto target = table_->find(targetKey); target != table_->end()) table_->erase(target);
        return;
    }
    // The text is copied first, so the source keeps its own and inserting the target cannot
    // disturb the string being stored.
    std::string text = source->second;
    table_->insert_or_assign(std::string(targetKey), std::move(text));
}

} // namespace manager

using manager::LanguageMgr;
VORNA_DEFINE_CLASS(LanguageMgr, "manager.LanguageMgr") {
    cls.staticMethod("setup", &LanguageMgr::setup)
        .staticMethod("replaceTranslation",
                      +[](std::string key, std::string pattern, std::string replacement) {
                          LanguageMgr::replaceTranslation(key, pattern, replacement);
                      })
        .staticMethod(
            "replaceTansByKey", +[](std::string target, std::string source) { LanguageMgr::replaceTansByKey(target, source); })
        .staticMember("GetTranslation", rt::Value::function("GetTranslation", [](rt::Args args) {
                          std::string key = args.empty() || args[0].isNullish() ? std::string() : args[0].toString();
                          return rt::Value(LanguageMgr::GetTranslation(key, args.empty() ? args : args.subspan(1)));
                      }));
}

namespace {
// Runs at static initialisation for its effect. The name is bound to a function instead of a fixed
// value, so a read by name tells whether a table is present at that moment.
const bool hasSetupDeclared = [] {
    const_cast<rt::ClassInfo&>(LanguageMgr::staticClass()).declareStatic("hasSetup", rt::Value(), [] {
        return rt::Value(LanguageMgr::hasSetup());
    });
    return true;
}();
} // namespace

#pragma once
// The language table of the loader module: texts by key, with numbered placeholders
// ("{0}", "{1}", ...) filled from the arguments of a lookup.
#include "loader/LanguageAnalyzer.h"

#include <string>
#include <string_view>

namespace manager {

class LanguageMgr : public rt::Object {
    VORNA_OBJECT(LanguageMgr, rt::Object)
public:
    // Takes the analyzer's table; passed as the analyzer's completion function.
    static void setup(const loader::LanguageAnalyzerPtr& analyzer);
    static bool hasSetup() { return table_ != nullptr; }

    // "" before set-up and for a key without a text. With arguments, each placeholder is
    // filled in turn, left to right; one whose index has no argument becomes "{}".
    static std::string GetTranslation(std::string_view key, rt::Args args = {});
    template <typename... A> static std::string translate(std::string_view key, A&&... args) {
        const rt::Value values[] = {rt::Value(std::forward<A>(args))...};
        return GetTranslation(key, values);
    }
    // Every match of the pattern (letters compared without case) in the key's text is
    // replaced. A key without a text is left alone.
    static void replaceTranslation(std::string_view key, std::string_view pattern, std::string_view replacement);
    // The target key takes the source key's text, or loses its own when the source has none.
    static void replaceTansByKey(std::string_view targetKey, std::string_view sourceKey);

    // Placeholders filled without searching inserted text again.
    static std::string fillPlaceholders(std::string_view text, rt::Args args);
    // The framework's end: the table is forgotten.
    static void releaseState() { table_.reset(); }
    static void joinFramework();

private:
    static inline std::shared_ptr<loader::LanguageTable> table_;
};

} // namespace manager

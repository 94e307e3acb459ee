#pragma once
// A debugging aid: records the keys whose lookup found no text, with the text that the
// reference language file has for them.
#include "loader/LanguageFile.h"
#include "runtime/events/event_dispatcher.h"

#include <memory>
#include <string>
#include <vector>

namespace manager {

class DeficiencyLanguage : public rt::EventDispatcher {
    VORNA_OBJECT(DeficiencyLanguage, rt::EventDispatcher)
public:
    static constexpr const char* CHANGE_EVENT = "change_event";
    static constexpr const char* REFERENCE_FILE = "../../debug/src/Script/language_main.txt";

    static DeficiencyLanguage& instance();
    static std::shared_ptr<DeficiencyLanguage> instancePtr();

    // Fetches the reference file; only the first call does anything.
    void init();
    // Ignored until the reference table has arrived.
    void saveDeficiencyKey(const std::string& key);
    int deficiencyLanguageKeysLen() const { return static_cast<int>(records_.size()); }
    std::string deficiencyLanguageKeys() const;

    // Takes the reference table as if the file had arrived (also used by init).
    void setReference(std::shared_ptr<loader::LanguageTable> table) { reference_ = std::move(table); }

private:
    bool started_ = false;
    std::shared_ptr<loader::LanguageTable> reference_;
    std::vector<std::string> records_;
};

} // namespace manager

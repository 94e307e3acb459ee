#pragma once
// The account's tutorial progress as the game site keeps it.
#include "runtime/core/class_builder.h"
#include "runtime/net/http.h"

#include <functional>
#include <string_view>

namespace gameloader {

class NewbieSPHelper : public rt::Object {
    VORNA_OBJECT(NewbieSPHelper, rt::Object)
public:
    static constexpr int NEWBIE_NAMEEND = 10000;
    static constexpr int NEWBIE_START_CAMPAIGN = 11000;
    static constexpr int NEWBIE_GOTOCASTLE = 19000;
    // Kept locally when the player skipped the tutorial; the site is told 10000.
    static constexpr int NEWBIE_SKIPPED = 19500;

    // Writes the value into the account record and stores it on the site. The callback
    // hears the completion; a failure has no handler and reaches the uncaught-error path.
    static void saveNoviceProcess(const rt::MapPtr& account, int value, std::function<void(rt::Event&)> callback = {});
    // The character screen's step: NEWBIE_NAMEEND is stored; once the site has it, an account
    // that asked to skip the tutorial keeps NEWBIE_SKIPPED locally, then stored runs.
    static void storeNameChosen(const rt::MapPtr& account, std::function<void()> stored);
    // The site's answer to the progress read: a whole number, surrounding blanks allowed;
    // anything else is 0 and numbers past an int's range take the nearest bound.
    static int readNoviceProcess(std::string_view answer);
};

} // namespace gameloader

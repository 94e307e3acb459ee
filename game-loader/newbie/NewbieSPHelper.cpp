/*
 * Records tutorial progress in the account record and sends it to the site without holding up the
 * caller. A save changes the local record at once, then starts a request whose loader is parked in
 * a list shared by all saves. The name step builds on that save and finishes its work in the
 * completion callback. Scripts reach the save through the class registration, which accepts
 * missing arguments.
 */
#include "game-loader/newbie/NewbieSPHelper.h"

#include "game-loader/loading.h"
#include "runtime/util/numbers.h"
#include "runtime/util/text.h"
#include "ui/ComponentSetting.h"

#include <algorithm>
#include <vector>

namespace gameloader {
namespace {

// Requests in flight stay alive here; finished ones are dropped at the next store.
std::vector<rt::HttpLoaderPtr>& inFlight() {
    static std::vector<rt::HttpLoaderPtr> loaders;
    return loaders;
}

} // namespace

int NewbieSPHelper::readNoviceProcess(std::string_view answer) {
    return rt::clampToInt(rt::textToNumber(rt::trim(answer)));
}

// Without an account nothing is sent and the callback never runs. The record is written before
// sending and keeps the new value even when the request fails.
void NewbieSPHelper::saveNoviceProcess(const rt::MapPtr& account, int value, std::function<void(rt::Event&)> callback) {
    if (!account) return;
    account->set("noviceProcess", rt::Value(value));
    auto& loaders = inFlight();
    std::erase_if(loaders, [](const rt::HttpLoaderPtr& l) { return !l->loading(); });
    auto loader = std::make_shared<rt::HttpLoader>();
    // Attached before load, so the completion cannot arrive ahead of its listener.
    if (callback) loader->addEventListener(rt::Event::COMPLETE, std::move(callback));
    loader->load(Loading::noviceRequest(ui::ComponentSetting::REQUEST_PATH, *account, 1, value));
    loaders.push_back(loader);
}

void NewbieSPHelper::storeNameChosen(const rt::MapPtr& account, std::function<void()> stored) {
    // The switch to 19500 waits for the completion, so the request is built while the record still
    // holds NEWBIE_NAMEEND. After a failure neither the switch nor stored happens.
    saveNoviceProcess(account, NEWBIE_NAMEEND, [account, stored = std::move(stored)](rt::Event&) {
        if (account->get("tamrelSkipNovice").toBool()) account->set("noviceProcess", rt::Value(NEWBIE_SKIPPED));
        if (stored) stored();
    });
}

VORNA_DEFINE_CLASS(NewbieSPHelper, "newbie.NewbieSPHelper") {
    cls.staticMember("NEWBIE_NAMEEND", rt::Value(NewbieSPHelper::NEWBIE_NAMEEND))
        .staticMember("NEWBIE_START_CAMPAIGN", rt::Value(NewbieSPHelper::NEWBIE_START_CAMPAIGN))
        .staticMember("NEWBIE_GOTOCASTLE", rt::Value(NewbieSPHelper::NEWBIE_GOTOCASTLE))
        .staticMember("saveNoviceProcess", rt::Value::function("saveNoviceProcess", [](rt::Args args) {
                          const rt::Value none;
                          auto at = [&](size_t i) -> const rt::Value& { return i < args.size() ? args[i] : none; };
                          std::function<void(rt::Event&)> callback;
                          // The function value is copied into the callback, because the answer can
                          // come after this call's arguments are gone.
                          if (at(2).isFunction())
                              callback = [fn = at(2)](rt::Event& e) { fn.call({rt::Value(e.shared_from_this())}); };
                          saveNoviceProcess(at(0).mapValue(), at(1).toInt(), std::move(callback));
                          return rt::Value();
                      }));
}

} // namespace gameloader

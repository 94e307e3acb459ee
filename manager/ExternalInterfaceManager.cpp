/*
 * Sends requests to a hosting web page as named script calls, and turns the page's sound calls
 * into events on this object. Requests that go through callPage are dropped when there is no page;
 * a few use the bridge directly and skip that check. Leaving the game also depends on the desktop
 * type, which DesktopManager holds. setup must run while a page is available, as the sound
 * callbacks are registered there.
 */
#include "manager/ExternalInterfaceManager.h"

#include "manager/DesktopManager.h"
#include "manager/PageBridge.h"
#include "manager/LanguageMgr.h"
#include "runtime/platform/runtime_facts.h"
#include "runtime/util/text.h"

namespace manager {

namespace {

// A match anywhere in the code counts, and case matters: "s1_turkey" is an operator site, "Turkey"
// is not.
bool isOperatorSite(const std::string& siteCode) {
    return siteCode.find("turkey") != std::string::npos || siteCode.find("vorna") != std::string::npos;
}

// Removes blanks, tabs and line ends at both ends only, so " a b\n" becomes "a b". The early
// return for an all-blank text keeps npos from being used as the start of substr.
std::string trimmed(const std::string& s) {
    auto begin = s.find_first_not_of(" \t\r\n");
    if (begin == std::string::npos) return {};
    auto end = s.find_last_not_of(" \t\r\n");
    return s.substr(begin, end - begin + 1);
}

// Page callbacks have to return a value, so this gives an empty one after the event has been sent.
rt::Value sendNotification(ExternalInterfaceManager* self, const char* type) {
    self->dispatchEvent(std::make_shared<rt::Event>(type));
    return {};
}

} // namespace

// Made on first use and then kept by the static pointer; instance() hands out a reference to the
// same object.
std::shared_ptr<ExternalInterfaceManager> ExternalInterfaceManager::instancePtr() {
    static auto instance = std::make_shared<ExternalInterfaceManager>();
    return instance;
}

ExternalInterfaceManager& ExternalInterfaceManager::instance() { return *instancePtr(); }

bool ExternalInterfaceManager::hasPage() const { return PageBridge::current().available(); }

void ExternalInterfaceManager::callPage(const std::string& function, std::vector<rt::Value> args) {
    // The bridge is looked up anew for each call and not kept, so a request goes to whichever one
    // is current.
    if (hasPage()) PageBridge::current().call(function, std::move(args));
}

void ExternalInterfaceManager::setTopWindowAddress(const std::string& address) {
    callPage(SET_TOP_ADDRESS_SCRIPT, {rt::Value(address)});
}

void ExternalInterfaceManager::setup() {
    if (!hasPage()) return;
    auto& page = PageBridge::current();
    auto fn = [](std::string name, rt::NativeFunction f) {
        return rt::Value(std::make_shared<rt::FunctionValue>(std::move(name), std::move(f)));
    };
    // The callbacks hold a plain pointer to this object, so it has to live as long as the page can
    // call them.
    page.addCallback("SetSoundOff", fn("SetSoundOff", [this](rt::Args) { return sendNotification(this, SOUND_OFF); }));
    page.addCallback("SetSoundOn", fn("SetSoundOn", [this](rt::Args) { return sendNotification(this, SOUND_ON); }));
    // The runtime has no settings panel of its own to open.
    page.addCallback("PopSetPanel", fn("PopSetPanel", [](rt::Args) { return rt::Value(); }));
}

void ExternalInterfaceManager::isSafeFlash() {
    std::string version = rt::RuntimeFacts::instance().versionString();
    // Drops a leading platform word and its blank: "WIN 1,2" is sent as "1,2". A version without a
    // blank is sent whole.
    auto blank = version.find(' ');
    callPage("isSafeFlash", {rt::Value(blank == std::string::npos ? version : version.substr(blank + 1))});
}

void ExternalInterfaceManager::setSelfAdapting() { callPage("setSelfAdapting"); }

void ExternalInterfaceManager::setExternalInfo(std::string title, std::string version) {
    callPage("SetTitleText", {rt::Value(title)});
    callPage("SetVerText", {rt::Value(version)});
}

void ExternalInterfaceManager::returnHome() { callPage("setAllowLeave"); }

void ExternalInterfaceManager::setFirstLeave(std::string siteCode, std::string account) {
    // The same page function serves setNuvikorEvent; the first argument tells the two events
    // apart.
    callPage("nuvikor.sendevent", {rt::Value("playercreated"), rt::Value(siteCode), rt::Value(account)});
    callPage("setFirstLeave");
}

void ExternalInterfaceManager::setNuvikorEvent(std::string siteCode, std::string account) {
    callPage("nuvikor.sendevent", {rt::Value("entergame"), rt::Value(siteCode), rt::Value(account)});
}

void ExternalInterfaceManager::syncDesktopTime(double seconds) {
    // The inner Value turns the number into text by the runtime's own rules, so the page receives
    // a string; std::to_string would write 5 as "5.000000".
    callPage("SyncDesktopTimer", {rt::Value(rt::Value(seconds).toString())});
}

// The address is read at the moment of the call, so it has to be set beforehand.
void ExternalInterfaceManager::refreshWebSite() { setTopWindowAddress(refreshAddress); }

std::string ExternalInterfaceManager::getBrowerType() {
    // The missing page check is deliberate in effect: there is no useful result without a page, so
    // the bridge's error reaches the caller.
    return PageBridge::current().call("function(){return navigator.userAgent;}", {}).toString();
}

void ExternalInterfaceManager::initNews(std::string contentNumber) {
    // The command carries a single string. Title "T", content "C" and number "5" give "T|C5", so
    // the number directly follows the content's last character.
    PageBridge::current().sendCommand(
        "initNews", manager::LanguageMgr::GetTranslation("manager.ExternalInterfaceManager.newsTitle") + "|" +
                        manager::LanguageMgr::GetTranslation("manager.ExternalInterfaceManager.newsContent") +
                        contentNumber);
}

void ExternalInterfaceManager::AASRegisterPath(std::string address) {
    if (hasPage()) PageBridge::current().openInNewWindow(address);
}

void ExternalInterfaceManager::existGame(std::string address, std::string account, std::string siteCode) {
    // This does not end the method: a desktop client goes on to the site check below as well.
    if (DesktopManager::Instance().isDesktop()) callPage("ExitGameToLogin");
    // For operator sites the page gets the account and the site code and the address stays unused;
    // for other sites the top window is moved to it.
    if (isOperatorSite(siteCode)) {
        callPage("callInterruption", {rt::Value(account), rt::Value(siteCode)});
        return;
    }
    setTopWindowAddress(address);
}

void ExternalInterfaceManager::navigateToStore(std::string name, std::string address) {
    // The page function takes the address first and the name second, the reverse of this method's
    // own parameters.
    callPage("addfavorite", {rt::Value(trimmed(address)), rt::Value(name)});
    callPage("addToFavorite", {rt::Value("")});
}

void ExternalInterfaceManager::leaveToLoginPath(std::string address) {
    // The desktop type is tested before the page because checkIsDesktop sets it only where a page
    // exists, so testing the page first would send such clients to the address. With neither, the
    // address is opened in the current window.
    if (DesktopManager::Instance().isDesktop()) {
        DesktopManager::Instance().backToLogin();
    } else if (hasPage()) {
        setTopWindowAddress(address);
    } else {
        PageBridge::current().openInCurrentWindow(address);
    }
}

void ExternalInterfaceManager::setFavorite(std::string address, std::string name) {
    // Desktop clients send nothing here. The parameters come in the opposite order to
    // navigateToStore, and the address is passed on untrimmed.
    if (DesktopManager::Instance().isDesktop()) return;
    callPage("addfavorite", {rt::Value(address), rt::Value(name)});
}

void ExternalInterfaceManager::printLogToJs(std::string text) { callPage("traceLog", {rt::Value(text)}); }

VORNA_DEFINE_CLASS(ExternalInterfaceManager, "manager.ExternalInterfaceManager") {
    // Given as a function, so the instance is fetched when a script reads the member and not
    // stored with the class.
    cls.staticAccessor("instance", [] { return rt::Value(rt::ObjectPtr(ExternalInterfaceManager::instancePtr())); })
        .staticMember("SOUND_ON", ExternalInterfaceManager::SOUND_ON)
        .staticMember("SOUND_OFF", ExternalInterfaceManager::SOUND_OFF)
        .method("setup", &ExternalInterfaceManager::setup)
        .method("isSafeFlash", &ExternalInterfaceManager::isSafeFlash)
        .method("setSelfAdapting", &ExternalInterfaceManager::setSelfAdapting)
        .method("setExternalInfo", &ExternalInterfaceManager::setExternalInfo)
        .method("returnHome", &ExternalInterfaceManager::returnHome)
        .method("setFirstLeave", &ExternalInterfaceManager::setFirstLeave)
        .method("setNuvikorEvent", &ExternalInterfaceManager::setNuvikorEvent)
        .method("syncDesktopTime", &ExternalInterfaceManager::syncDesktopTime)
        .method("refreshWebSite", &ExternalInterfaceManager::refreshWebSite)
        .method("getBrowerType", &ExternalInterfaceManager::getBrowerType)
        .method("initNews", &ExternalInterfaceManager::initNews)
        .method("AASRegisterPath", &ExternalInterfaceManager::AASRegisterPath)
        .method("existGame", &ExternalInterfaceManager::existGame)
        .method("navigateToStore", &ExternalInterfaceManager::navigateToStore)
        .method("leaveToLoginPath", &ExternalInterfaceManager::leaveToLoginPath)
        .method("setFavorite", &ExternalInterfaceManager::setFavorite)
        .method("printLogToJs", &ExternalInterfaceManager::printLogToJs);
}

} // namespace manager

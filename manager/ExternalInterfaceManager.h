#pragma once
// Calls to and from a hosting web page. Without a page (the installable client) the
// page-dependent operations do nothing.
#include "runtime/core/class_builder.h"
#include "runtime/events/event_dispatcher.h"

namespace manager {

class ExternalInterfaceManager : public rt::EventDispatcher {
    VORNA_OBJECT(ExternalInterfaceManager, rt::EventDispatcher)
public:
    static constexpr const char* SOUND_ON = "SOUND_ON";
    static constexpr const char* SOUND_OFF = "SOUND_OFF";
    // The page script that moves its top window; the address is its argument, never script text.
    static constexpr const char* SET_TOP_ADDRESS_SCRIPT = "function(address){window.top.location.href=address;}";

    static ExternalInterfaceManager& instance();
    static std::shared_ptr<ExternalInterfaceManager> instancePtr();

    void setup();
    void isSafeFlash();
    void setSelfAdapting();
    void setExternalInfo(std::string title, std::string version);
    void returnHome();
    void setFirstLeave(std::string siteCode, std::string account);
    void setNuvikorEvent(std::string siteCode, std::string account);
    void syncDesktopTime(double seconds);
    void refreshWebSite();
    // Fails with the bridge's error without a page.
    std::string getBrowerType();
    void initNews(std::string contentNumber);
    void AASRegisterPath(std::string address);
    void existGame(std::string address, std::string account, std::string siteCode);
    void navigateToStore(std::string name, std::string address);
    void leaveToLoginPath(std::string address);
    void setFavorite(std::string address, std::string name);
    void printLogToJs(std::string text);

    // Where refreshWebSite sends the top window.
    std::string refreshAddress;

private:
    bool hasPage() const;
    void callPage(const std::string& function, std::vector<rt::Value> args = {});
    void setTopWindowAddress(const std::string& address);
};

} // namespace manager

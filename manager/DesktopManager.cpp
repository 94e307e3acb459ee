/*
 * Learns from the hosting page whether the client is a desktop one: the page receives a callback,
 * is then asked, and its call sets the type that isDesktop reports.
 */
#include "manager/DesktopManager.h"

#include "manager/PageBridge.h"

namespace manager {

void DesktopManager::checkIsDesktop() {
    auto& page = PageBridge::current();
    if (!page.available()) return;
    // Registered before the question is sent, so that an answer given during the call finds it. If
    // the page never calls it, the type stays as it was.
    page.addCallback("SetIsDesktop", rt::Value(std::make_shared<rt::FunctionValue>(
                                         "SetIsDesktop", [this](rt::Args) { loginOld(); return rt::Value(); })));
    page.call("IsDesktop", {});
}

// There is no check for a page here, unlike above, so callers test isDesktop first.
void DesktopManager::backToLogin() { PageBridge::current().call("WindowReturn", {}); }

VORNA_DEFINE_CLASS(DesktopManager, "manager.DesktopManager") {
    cls.staticAccessor("Instance", [] { return rt::Value(rt::ObjectPtr(DesktopManager::InstancePtr())); })
        .staticMember("LOGIN_OLD", DesktopManager::LOGIN_OLD)
        .staticMember("LOGIN_NEW", DesktopManager::LOGIN_NEW)
        .method("loginOld", &DesktopManager::loginOld)
        .method("loginNew", &DesktopManager::loginNew)
        .method("checkIsDesktop", &DesktopManager::checkIsDesktop)
        .method("backToLogin", &DesktopManager::backToLogin)
        .accessor("isDesktop", &DesktopManager::isDesktop)
        .accessor("desktopType", &DesktopManager::desktopType);
}

} // namespace manager

#pragma once
// The desktop type: 0 for a plain web client, 2 or 4 for the two desktop logins.
#include "runtime/core/class_builder.h"

namespace manager {

class DesktopManager : public rt::Object {
    VORNA_OBJECT(DesktopManager, rt::Object)
public:
    static constexpr int LOGIN_OLD = 2;
    static constexpr int LOGIN_NEW = 4;

    static DesktopManager& Instance();
    static std::shared_ptr<DesktopManager> InstancePtr();

    void loginOld() { desktopType_ = LOGIN_OLD; }
    void loginNew() { desktopType_ = LOGIN_NEW; }
    // With a page: lets it mark the client as a desktop one, and asks it to.
    void checkIsDesktop();
    bool isDesktop() const { return desktopType_ == LOGIN_OLD || desktopType_ == LOGIN_NEW; }
    int desktopType() const { return desktopType_; }
    // Fails with the bridge's error when there is no page.
    void backToLogin();

private:
    int desktopType_ = 0;
};

} // namespace manager

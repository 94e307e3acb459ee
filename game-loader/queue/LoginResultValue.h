/*
 * Names the result strings a login answer can carry and declares the lookup that turns them into
 * player text. The strings are the keys of that lookup, so an edit to one here changes which
 * answers are recognised.
 */
#pragma once
// The game site's login result codes and the message shown for each.
#include "runtime/core/class_builder.h"

#include <string>

namespace gameloader::queue {

class LoginResultValue : public rt::Object {
    VORNA_OBJECT(LoginResultValue, rt::Object)
public:
    // These are plain C strings: compare their text, as the lookup does through string_view,
    // because == on two const char* compares addresses.
    static constexpr const char* LOGIN_FAILED = "Login Failed";
    static constexpr const char* USER_IS_FORBID = "User IS Forbid";
    static constexpr const char* LOGIN_SUCCEED = "Login Succeed";
    static constexpr const char* DATA_UPDATE_ERROR = "Data Update Error";
    static constexpr const char* LOGIN_INVALIDATION = "Login Invalidation";
    static constexpr const char* PARAMETER_P_DATA_ERROR = "Parameter P Data Error";
    static constexpr const char* PARAMETER_SITE_DATA_ERROR = "Parameter Site Data Error";
    static constexpr const char* LOGIN_SUCCEED_NO_VISUALIZE = "Login Succeed No Visualize";
    static constexpr const char* LOGIN_CLOSE = "Login Enter Is Close";
    static constexpr const char* LOGINWAITE_MAX = "Login Max";
    static constexpr const char* CLIENT_EXCEPTION = "Client Exception";
    static constexpr const char* CLIENT_EXCEPTION2 = "Client Plug Exception";
    // The space at the end is part of the code and must stay for an exact match.
    static constexpr const char* P_FILTER = "Ip Is Forbid ";
    static constexpr const char* CHECK_CODE_FAIL_1 = "Check Code Failed 1";
    static constexpr const char* CHECK_CODE_FAIL_2 = "Check Code Failed 2";
    static constexpr const char* CHECK_CODE_FAIL_3 = "Check Code Failed 3";
    static constexpr const char* CHECK_CODE_FAIL_4 = "Check Code Failed 4";

    // Unknown codes, and the empty one, come back as they are.
    static std::string getTipMessageByType(std::string code);
};

} // namespace gameloader::queue

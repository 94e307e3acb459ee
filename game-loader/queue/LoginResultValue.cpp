/*
 * Translates a login result code into the Turkish text shown to the player, and publishes the
 * codes to scripts under their own names. The lookup is a plain scan over a fixed table and keeps
 * no state between calls. Text that is not a known code passes through unchanged, so a caller can
 * hand over the site's message without checking first what it is.
 */
#include "game-loader/queue/LoginResultValue.h"

#include <string_view>
#include <utility>

namespace gameloader::queue {

// Several codes share one text: LOGIN_FAILED and DATA_UPDATE_ERROR both give "Server meşgul". The
// code therefore cannot be recovered from the result, and decisions have to be made on the code
// before translating.
std::string LoginResultValue::getTipMessageByType(std::string code) {
    // Built once, on the first call. The entries are views that own no characters, so the text
    // behind them must live as long as the program, as string literals do.
    static const std::pair<std::string_view, std::string_view> messages[] = {
        {LOGIN_FAILED, "Server meşgul"},
        {USER_IS_FORBID, "Mevcut kullanıcı yasaklandı"},
        {LOGIN_SUCCEED, "Giriş başarılı"},
        {DATA_UPDATE_ERROR, "Server meşgul"},
        {LOGIN_INVALIDATION, "Giriş başarısız"},
        {PARAMETER_P_DATA_ERROR, "Server meşgul"},
        {PARAMETER_SITE_DATA_ERROR, "Site veri hatası!"},
        {LOGIN_SUCCEED_NO_VISUALIZE, "Server meşgul"},
        {LOGIN_CLOSE, "Giriş kapatıldı"},
        {LOGINWAITE_MAX, "Server Max oyuncu sayısına ulaştı"},
        {CLIENT_EXCEPTION, "İstemci algılanamadı, 2 dk sonra tekrar giriş yapın"},
        {CLIENT_EXCEPTION2, "Hesabınız şuan kontrol edilmektedir, 30 dk sonra tekrar giriş yapın"},
        {P_FILTER, "Mevcut IP yasaklanmıştır"},
        {CHECK_CODE_FAIL_2, "Hesabınız şuan kontrol edilmektedir,  5 dk sonra tekrar giriş yapın, tekrar hata olşursa 15 dk bekleyiniz"},
        {CHECK_CODE_FAIL_3, "Hesabınız şuan kontrol edilmektedir,  15 dk sonra tekrar giriş yapın, tekrar hata olşursa 30 dk bekleyiniz"},
        {CHECK_CODE_FAIL_4, "Hesabınız şuan kontrol edilmektedir, 30 dk sonra tekrar giriş yapın"},
    };
    // Compares whole contents, case included, so a code with a stray blank does not match. With a
    // duplicate code the earlier entry would win.
    for (const auto& [c, message] : messages)
        if (c == code) return std::string(message);
    // An empty or unknown text comes back as it was given, not as an error.
    return code;
}

VORNA_DEFINE_CLASS(LoginResultValue, "queue.LoginResultValue") {
    cls.staticMethod("getTipMessageByType", &LoginResultValue::getTipMessageByType)
        .staticMember("LOGIN_FAILED", LOGIN_FAILED)
        .staticMember("USER_IS_FORBID", USER_IS_FORBID)
        .staticMember("LOGIN_SUCCEED", LOGIN_SUCCEED)
        .staticMember("DATA_UPDATE_ERROR", DATA_UPDATE_ERROR)
        .staticMember("LOGIN_INVALIDATION", LOGIN_INVALIDATION)
        .staticMember("PARAMETER_P_DATA_ERROR", PARAMETER_P_DATA_ERROR)
        .staticMember("PARAMETER_SITE_DATA_ERROR", PARAMETER_SITE_DATA_ERROR)
        .staticMember("LOGIN_SUCCEED_NO_VISUALIZE", LOGIN_SUCCEED_NO_VISUALIZE)
        .staticMember("LOGIN_CLOSE", LOGIN_CLOSE)
        .staticMember("LOGINWAITE_MAX", LOGINWAITE_MAX)
        .staticMember("CLIENT_EXCEPTION", CLIENT_EXCEPTION)
        .staticMember("CLIENT_EXCEPTION2", CLIENT_EXCEPTION2)
        .staticMember("P_FILTER", P_FILTER)
        .staticMember("CHECK_CODE_FAIL_1", CHECK_CODE_FAIL_1)
        .staticMember("CHECK_CODE_FAIL_2", CHECK_CODE_FAIL_2)
        .staticMember("CHECK_CODE_FAIL_3", CHECK_CODE_FAIL_3)
        .staticMember("CHECK_CODE_FAIL_4", CHECK_CODE_FAIL_4);
}

} // namespace gameloader::queue

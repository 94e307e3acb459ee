/*
 * Prepares the login credentials in two steps: credentialsText joins the four fields into one
 * line, escaping only the name, and encryptCredentials encrypts that line and encodes it as
 * Base64.
 */
#include "game-loader/utils/LoginCredentials.h"

#include "runtime/util/base64.h"

#include <cstring>

namespace gameloader {

std::string myUrlEncode(const std::string& text) {
    static constexpr char HEX[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() * 3);
    // The unsigned type keeps bytes above 127 positive, so the shift and mask index HEX correctly:
    // 0xC5 gives "%C5". Zero is tested apart because strchr would match the terminator.
    for (unsigned char c : text) {
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                     (c != 0 && std::strchr("@*_+-./", c));
        if (plain) {
            out += char(c);
        } else {
            out += '%';
            out += HEX[c >> 4];
            out += HEX[c & 15];
        }
    }
    return out;
}

std::string credentialsText(const std::string& user, const std::string& signInKey,
                            const std::string& tempPassword, const std::string& userId) {
    // A "|" inside the name becomes %7C and so cannot be taken for a field separator.
    return myUrlEncode(user) + "|" + signInKey + "|" + tempPassword + "|" + userId;
}

std::string encryptCredentials(const rt::RsaPublicKey& key, const std::string& text) {
    auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    return rt::base64Encode(key.encrypt(bytes));
}

} // namespace gameloader

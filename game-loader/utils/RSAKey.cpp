/*
 * Encrypts text with the key held by the object and registers the class, so that callers can reach
 * it by name.
 */
#include "game-loader/utils/RSAKey.h"

#include "game-loader/utils/LoginCredentials.h"

namespace gameloader {

std::string RSAKey::encrypt(std::string text) const {
    return key_ ? encryptCredentials(*key_, text) : std::string();
}

VORNA_DEFINE_CLASS(RSAKey, "utils.RSAKey") {
    cls.variable("modulus", &RSAKey::modulus)
        .variable("exponent", &RSAKey::exponent)
        .method("encrypt", &RSAKey::encrypt);
}

} // namespace gameloader

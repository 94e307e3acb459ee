#pragma once
// The site's RSA public key as the account record carries it to the host game client:
// the key itself, its two Base64 texts as the site gave them, and encryption by name.
#include "runtime/core/class_builder.h"
#include "runtime/util/rsa.h"

#include <optional>
#include <string>

namespace gameloader {

class RSAKey : public rt::Object {
    VORNA_OBJECT(RSAKey, rt::Object)
public:
    RSAKey() = default;
    RSAKey(rt::RsaPublicKey key, std::string modulus, std::string exponent)
        : key_(std::move(key)), modulus(std::move(modulus)), exponent(std::move(exponent)) {}

    const std::optional<rt::RsaPublicKey>& key() const { return key_; }
    // Standard Base64 of the text's bytes encrypted block by block; "" without a key.
    std::string encrypt(std::string text) const;

private:
    std::optional<rt::RsaPublicKey> key_;

public:
    std::string modulus;
    std::string exponent;
};

} // namespace gameloader

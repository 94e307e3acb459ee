#pragma once
// The login's "p" field: the credentials line, encrypted with the site key.
#include "runtime/util/rsa.h"

#include <string>

namespace gameloader {

// UTF-8 bytes; letters, digits and @*_+-./ stay, every other byte becomes %XX (upper case).
std::string myUrlEncode(const std::string& text);
// "<escaped name>|<sign-in key>|<temporary password>|<user number>"
std::string credentialsText(const std::string& user, const std::string& signInKey,
                            const std::string& tempPassword, const std::string& userId);
// Standard Base64 of the encrypted blocks.
std::string encryptCredentials(const rt::RsaPublicKey& key, const std::string& text);

} // namespace gameloader

/*
 * Makes throwaway signing keys, reads built module files and switches the process-wide trust store
 * to the build's own keys for the length of a test.
 */
#pragma once
// Keys and module files shared by the code-module tests.
#include "runtime/modules/container.h"
#include "runtime/modules/module_trust.h"

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

namespace modtest {

struct KeyPair {
    std::string privatePem;
    std::string publicPem;
};

// Returns a fresh Ed25519 pair as PEM text, the private half unencrypted, and throws if key
// generation fails.
inline KeyPair makeKeyPair() {
    EVP_PKEY* key = EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519");
    if (!key) throw std::runtime_error("keygen failed");
    auto pem = [&](bool priv) {
        BIO* bio = BIO_new(BIO_s_mem());
        if (priv)
            PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr);
        else
            PEM_write_bio_PUBKEY(bio, key);
        char* data = nullptr;
        long n = BIO_get_mem_data(bio, &data);
        // The pointer leads into the BIO's own buffer, so the text is copied before the BIO is
        // freed.
        std::string out(data, std::size_t(n));
        BIO_free(bio);
        return out;
    };
    KeyPair kp{pem(true), pem(false)};
    EVP_PKEY_free(key);
    return kp;
}

// Throws if the file cannot be opened; an empty file gives empty bytes.
inline rt::Bytes readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    std::ostringstream s;
    s << in.rdbuf();
    std::string t = s.str();
    return rt::Bytes(t.begin(), t.end());
}

inline std::string installDir() {
    return std::string(VORNA_BINARY_DIR) + "/app/share/vorna";
}
inline std::string testModule(const std::string& name) {
    return std::string(VORNA_BINARY_DIR) + "/test-modules/" + name;
}

// Trusts exactly the build's installation keys (the development key) while alive.
struct DevTrust {
    DevTrust() {
        rt::ModuleTrust::instance().clear();
        rt::ModuleTrust::instance().setInstallationDirectory(installDir());
    }
    // Clears all trust instead of restoring an earlier state, so instances must not overlap: the
    // first to go would take the other's keys with it.
    ~DevTrust() { rt::ModuleTrust::instance().clear(); }
};

} // namespace modtest

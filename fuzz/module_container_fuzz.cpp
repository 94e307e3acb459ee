// The code-module container and its stored forms, plus the image decoder that the same
// loader feeds. The first byte picks the path; the rest is the input.
#include "runtime/modules/container.h"
#include "runtime/modules/image_decoder.h"
#include "runtime/modules/module_trust.h"

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <cstdlib>
#include <string>

namespace {

// A key made at start, trusted, so that inputs can also reach the checks behind the
// signature: mode 1 signs the input as a container body.
std::string signingKey() {
    static std::string pem = [] {
        EVP_PKEY* key = EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519");
        BIO* priv = BIO_new(BIO_s_mem());
        BIO* pub = BIO_new(BIO_s_mem());
        PEM_write_bio_PrivateKey(priv, key, nullptr, nullptr, 0, nullptr, nullptr);
        PEM_write_bio_PUBKEY(pub, key);
        char* data = nullptr;
        long n = BIO_get_mem_data(priv, &data);
        std::string privPem(data, std::size_t(n));
        n = BIO_get_mem_data(pub, &data);
        rt::ModuleTrust::instance().clear();
        rt::ModuleTrust::instance().addTrustedKeyPem(std::string(data, std::size_t(n)));
        BIO_free(priv);
        BIO_free(pub);
        EVP_PKEY_free(key);
        return privPem;
    }();
    return pem;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string key = signingKey();
    if (size == 0) return 0;
    const std::uint8_t mode = data[0];
    std::span<const std::uint8_t> in(data + 1, size - 1);
    rt::ContainerError error;
    switch (mode % 4) {
    case 0: {
        (void)rt::checkContainerHeader(in);
        (void)rt::openContainer(in, error);
        break;
    }
    case 1: {
        // "CWS", version 1, then the input as declared length and zlib stream, signed.
        rt::Bytes c = {'C', 'W', 'S', 1};
        c.insert(c.end(), in.begin(), in.end());
        rt::Bytes sig = rt::signEd25519(c, key);
        c.insert(c.end(), sig.begin(), sig.end());
        auto image = rt::openContainer(c, error);
        if (image && image->sharedObject.size() > rt::kMaxModuleSize) std::abort();
        break;
    }
    case 2: {
        auto form = rt::readMd5HeaderForm(in);
        if (form && form->body.size() + rt::kMd5HeaderSize != in.size()) std::abort();
        auto plain = rt::readModuleBytes(form ? std::span<const std::uint8_t>(form->body) : in);
        // Unscrambling is a rearrangement: scrambling its result gives the input back.
        if (plain && !(in.size() >= 3 && in[0] == 'C' && in[1] == 'W' && in[2] == 'S') && !form &&
            rt::scrambleContainer(*plain) != rt::Bytes(in.begin(), in.end()))
            std::abort();
        break;
    }
    case 3: {
        std::string why;
        auto image = rt::decodeImage(in, why);
        if (image && image->argb.size() != std::size_t(image->width) * std::size_t(image->height))
            std::abort();
        break;
    }
    }
    return 0;
}

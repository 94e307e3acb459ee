/*
 * Builds an RSA public key from raw big-endian numbers and encrypts bytes with it through
 * OpenSSL's provider-based EVP interface. A factory checks the numbers, turns them into a
 * parameter list and lets OpenSSL import that list as a key, which is then held through a shared
 * pointer next to its size in bytes. That size drives everything later: it sets the input limit of
 * a block, the output buffer and the way longer input is cut up. OpenSSL handles sit in owning
 * pointers, so a throw halfway releases what was already created.
 */
#include "runtime/util/rsa.h"

#include "runtime/core/error.h"

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/param_build.h>
#include <openssl/rsa.h>

#include <algorithm>

namespace rt {

namespace {
// The deleters let unique_ptr call the matching OpenSSL free function, since plain delete is wrong
// for these handles.
struct BnFree {
    void operator()(BIGNUM* p) const { BN_free(p); }
};
struct BldFree {
    void operator()(OSSL_PARAM_BLD* p) const { OSSL_PARAM_BLD_free(p); }
};
struct ParamFree {
    void operator()(OSSL_PARAM* p) const { OSSL_PARAM_free(p); }
};
struct CtxFree {
    void operator()(EVP_PKEY_CTX* p) const { EVP_PKEY_CTX_free(p); }
};
struct PkeyFree {
    void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
};
} // namespace

// Defined here so that the header needs no OpenSSL types.
struct RsaPublicKey::Key {
    std::unique_ptr<EVP_PKEY, PkeyFree> pkey;
};

RsaPublicKey RsaPublicKey::fromModulusExponent(std::span<const std::uint8_t> modulus,
                                               std::uint32_t exponent) {
    // Leading zeros must go before the length test, or a short modulus could pass by being padded.
    while (!modulus.empty() && modulus.front() == 0)
        modulus = modulus.subspan(1);
    // Padding takes 11 bytes, so 12 is the smallest size that leaves room for one byte of input.
    if (modulus.size() < 12) throw ArgumentError("RSA modulus too short");
    if ((modulus.back() & 1) == 0) throw ArgumentError("RSA modulus must be odd");
    if (exponent < 3 || (exponent & 1) == 0) throw ArgumentError("RSA exponent must be odd and at least 3");

    std::unique_ptr<BIGNUM, BnFree> n(BN_bin2bn(modulus.data(), static_cast<int>(modulus.size()), nullptr));
    std::unique_ptr<BIGNUM, BnFree> e(BN_new());
    if (!n || !e || BN_set_word(e.get(), exponent) != 1) throw Error("RSA key: out of memory");

    // The builder keeps pointers to n and e until the list is made, so both must outlive
    // OSSL_PARAM_BLD_to_param.
    std::unique_ptr<OSSL_PARAM_BLD, BldFree> bld(OSSL_PARAM_BLD_new());
    if (!bld || OSSL_PARAM_BLD_push_BN(bld.get(), OSSL_PKEY_PARAM_RSA_N, n.get()) != 1 ||
        OSSL_PARAM_BLD_push_BN(bld.get(), OSSL_PKEY_PARAM_RSA_E, e.get()) != 1)
        throw Error("RSA key: parameters could not be built");
    std::unique_ptr<OSSL_PARAM, ParamFree> params(OSSL_PARAM_BLD_to_param(bld.get()));
    std::unique_ptr<EVP_PKEY_CTX, CtxFree> ctx(EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr));
    if (!params || !ctx || EVP_PKEY_fromdata_init(ctx.get()) != 1) throw Error("RSA key: no RSA support");
    EVP_PKEY* raw = nullptr;
    if (EVP_PKEY_fromdata(ctx.get(), &raw, EVP_PKEY_PUBLIC_KEY, params.get()) != 1 || !raw)
        throw ArgumentError("RSA key rejected");
    auto key = std::make_shared<Key>();
    // From here key owns raw, so the throw below also frees it.
    key->pkey.reset(raw);
    int size = EVP_PKEY_get_size(raw);
    // This keeps blockSize_ - 11 at 1 or more, which maxBlockInput() and the division in encrypt()
    // depend on.
    if (size < 12) throw ArgumentError("RSA modulus too short");
    return RsaPublicKey(std::move(key), static_cast<std::size_t>(size));
}

RsaPublicKey RsaPublicKey::fromModulusExponentBytes(std::span<const std::uint8_t> modulus,
                                                    std::span<const std::uint8_t> exponent) {
    std::uint32_t e = 0;
    // Starting four bytes from the end keeps the low 32 bits. The bytes 01 00 01 build up as 1,
    // 0x100, 0x10001; an empty exponent stays 0 and is then rejected as below 3.
    std::size_t start = exponent.size() > 4 ? exponent.size() - 4 : 0;
    for (std::size_t i = start; i < exponent.size(); ++i)
        e = (e << 8) | exponent[i];
    return fromModulusExponent(modulus, e);
}

std::vector<std::uint8_t> RsaPublicKey::encryptBlock(std::span<const std::uint8_t> input) const {
    if (input.size() > maxBlockInput()) throw ArgumentError("RSA block input longer than the key allows");
    std::unique_ptr<EVP_PKEY_CTX, CtxFree> ctx(
        EVP_PKEY_CTX_new_from_pkey(nullptr, key_->pkey.get(), nullptr));
    if (!ctx || EVP_PKEY_encrypt_init(ctx.get()) != 1 ||
        EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING) != 1)
        throw Error("RSA encryption could not start");
    // In: the room in out. After the call: the bytes written.
    std::size_t outLen = blockSize_;
    std::vector<std::uint8_t> out(outLen);
    // An empty span may carry a null pointer, which OpenSSL refuses.
    static const std::uint8_t kNothing = 0;
    const std::uint8_t* in = input.empty() ? &kNothing : input.data();
    if (EVP_PKEY_encrypt(ctx.get(), out.data(), &outLen, in, input.size()) != 1)
        throw Error("RSA encryption failed");
    // A result with leading zero bits still fills the block; OpenSSL pads it to the modulus size.
    out.resize(outLen);
    return out;
}

std::vector<std::uint8_t> RsaPublicKey::encrypt(std::span<const std::uint8_t> input) const {
    std::vector<std::uint8_t> out;
    // With a 128-byte modulus a piece is 117 bytes, so 200 bytes of input become pieces of 117 and
    // 83 and give 256 bytes of output.
    const std::size_t piece = maxBlockInput();
    // Rounds the number of pieces up before multiplying, so the joined blocks fit without growing
    // the buffer.
    out.reserve((input.size() + piece - 1) / piece * blockSize_);
    for (std::size_t pos = 0; pos < input.size(); pos += piece) {
        auto block = encryptBlock(input.subspan(pos, std::min(piece, input.size() - pos)));
        out.insert(out.end(), block.begin(), block.end());
    }
    return out;
}

} // namespace rt

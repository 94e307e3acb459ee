/*
 * Computes MD5 digests through OpenSSL's EVP interface. An Md5 object owns one context that is
 * started on construction, fed by update and started again by finish, so it can serve several
 * inputs in turn. The md5Hex functions run this cycle on a temporary object and return the digest
 * as hexadecimal text.
 */
#include "runtime/util/md5.h"

#include "runtime/core/error.h"
#include "runtime/util/byte_array.h"

#include <openssl/evp.h>

namespace rt {

namespace {
// Fetched once: looking the algorithm up on every start costs more than hashing a short text.
const EVP_MD* md5Algorithm() {
    static const EVP_MD* md = [] {
        // If the fetch yields nothing, the built-in EVP_md5 object is used. The result is kept for
        // the life of the process.
        const EVP_MD* fetched = EVP_MD_fetch(nullptr, "MD5", nullptr);
        return fetched ? fetched : EVP_md5();
    }();
    return md;
}
} // namespace

struct Md5::Ctx {
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    ~Ctx() { EVP_MD_CTX_free(ctx); }
    void start() {
        // Also catches a failed EVP_MD_CTX_new, which leaves ctx null.
        if (!ctx || EVP_DigestInit_ex(ctx, md5Algorithm(), nullptr) != 1) throw Error("MD5 is not available");
    }
};

Md5::Md5() : ctx_(std::make_unique<Ctx>()) {
    ctx_->start();
}
// Defined here because unique_ptr needs the complete Ctx to delete it. A moved-from Md5 has no
// context and may only be destroyed or assigned to.
Md5::~Md5() = default;
Md5::Md5(Md5&&) noexcept = default;
Md5& Md5::operator=(Md5&&) noexcept = default;

Md5& Md5::update(std::span<const std::uint8_t> bytes) {
    if (!bytes.empty() && EVP_DigestUpdate(ctx_->ctx, bytes.data(), bytes.size()) != 1)
        throw Error("MD5 update failed");
    return *this;
}

Md5& Md5::update(std::string_view bytes) {
    return update(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

Md5Digest Md5::finish() {
    Md5Digest d{};
    unsigned int n = 0;
    if (EVP_DigestFinal_ex(ctx_->ctx, d.data(), &n) != 1 || n != d.size()) throw Error("MD5 finish failed");
    ctx_->start();
    return d;
}

std::string Md5::finishHex() {
    return toHex(finish());
}

std::string toHex(std::span<const std::uint8_t> bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (std::uint8_t b : bytes) {
        out += kDigits[b >> 4];
        out += kDigits[b & 15];
    }
    return out;
}

std::string md5Hex(std::span<const std::uint8_t> bytes) {
    return Md5().update(bytes).finishHex();
}

std::string md5Hex(std::string_view bytes) {
    return Md5().update(bytes).finishHex();
}

std::string md5Hex(const ByteArray& bytes, std::size_t offset, std::size_t length) {
    // Comes first so the subtractions cannot wrap. An explicit length of 0 hashes an empty input;
    // it does not mean "to the end" as a count of 0 does in ByteArray.
    if (offset > bytes.length())
        throw RangeError("The supplied index is out of bounds.", errnum::ArgumentOutOfRange);
    if (length == SIZE_MAX) length = bytes.length() - offset;
    if (length > bytes.length() - offset)
        throw RangeError("The supplied index is out of bounds.", errnum::ArgumentOutOfRange);
    return md5Hex(bytes.bytes().subspan(offset, length));
}

} // namespace rt

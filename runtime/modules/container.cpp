/*
 * Builds signed code-module containers, opens them again, and converts them to and from their
 * stored forms. Opening has two stages: check parses the header, verifies the signature through
 * ModuleTrust and finds where the zlib stream ends, and inflate then unpacks exactly that range.
 * openContainer runs both stages at once, while verifyContainer stops after the first and keeps
 * the result, so that inflateContainer can finish later from the same bytes. Refused containers
 * are reported through an error code, whereas the packing side throws. The scrambled and MD5
 * header forms only rearrange or prefix bytes, so a reader undoes them before the signature is
 * checked.
 */
#include "runtime/modules/container.h"

#include "runtime/core/error.h"
#include "runtime/modules/module_trust.h"
#include "runtime/util/md5.h"
#include "runtime/util/zlib.h"

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <algorithm>
#include <cstring>

namespace rt {

const char* describe(ContainerError e) {
    switch (e) {
    case ContainerError::None:
        return "no error";
    case ContainerError::Truncated:
        return "truncated";
    case ContainerError::BadMagic:
        return "not a code module";
    case ContainerError::BadVersion:
        return "unknown container version";
    case ContainerError::TooLarge:
        return "declared size too large";
    case ContainerError::NoTrustedKey:
        return "no trusted key";
    case ContainerError::BadSignature:
        return "bad signature";
    case ContainerError::BadPayload:
        return "corrupt payload";
    case ContainerError::NotSharedObject:
        return "payload is not a shared object";
    case ContainerError::WrongName:
        return "signed for another module name";
    }
    return "unknown";
}

namespace {
// Each byte is widened before its shift, because a byte of 0x80 or more shifted left by 24 would
// not fit a signed int. The bytes 00 10 00 00 give 0x1000, which is 4096.
std::uint32_t readLe32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}

bool startsWithMagic(std::span<const std::uint8_t> b) {
    return b.size() >= 3 && std::memcmp(b.data(), kContainerMagic, 3) == 0;
}

} // namespace

// The key and the context are freed before the final throw, so a failed signing leaks neither. The
// message is signed in one call with no digest named, because Ed25519 does its own hashing and
// takes no separate one.
Bytes signEd25519(std::span<const std::uint8_t> message, std::string_view privateKeyPem) {
    BIO* bio = BIO_new_mem_buf(privateKeyPem.data(), int(privateKeyPem.size()));
    EVP_PKEY* key = bio ? PEM_read_bio_PrivateKey(bio, nullptr, nullptr, nullptr) : nullptr;
    // Freed before the null test so that both outcomes release it; BIO_free accepts null, which
    // covers a failed allocation.
    BIO_free(bio);
    if (!key) throw Error("cannot read the signing key");
    if (EVP_PKEY_get_id(key) != EVP_PKEY_ED25519) {
        EVP_PKEY_free(key);
        throw Error("the signing key is not an Ed25519 key");
    }
    Bytes sig(kSignatureSize);
    std::size_t len = sig.size();
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    bool ok = ctx && EVP_DigestSignInit(ctx, nullptr, nullptr, nullptr, key) == 1 &&
              EVP_DigestSign(ctx, sig.data(), &len, message.data(), message.size()) == 1 &&
              len == kSignatureSize;
    EVP_MD_CTX_free(ctx);
    EVP_PKEY_free(key);
    if (!ok) throw Error("signing failed");
    return sig;
}

Bytes packContainer(std::span<const std::uint8_t> sharedObject, std::string_view privateKeyPem,
                    std::string_view moduleName) {
    // This bound also guarantees that the length fits the four-byte field written below.
    if (sharedObject.size() > kMaxModuleSize) throw RangeError("shared object too large for a module");
    if (moduleName.size() > kMaxModuleNameLength) throw RangeError("module name too long");
    Bytes out(kContainerMagic, kContainerMagic + 3);
    out.push_back(kContainerVersion);
    auto n = std::uint32_t(sharedObject.size());
    // Lowest byte first, as readLe32 expects: a length of 4096 is written as 00 10 00 00.
    for (int i = 0; i < 4; ++i)
        out.push_back(std::uint8_t(n >> (8 * i)));
    Bytes z = zlibCompress(sharedObject, 9);
    out.insert(out.end(), z.begin(), z.end());
    out.insert(out.end(), moduleName.begin(), moduleName.end());
    // The length follows the name so that a reader can find it from the end, without knowing where
    // the zlib stream stops. The 255 limit above makes it fit one byte.
    out.push_back(std::uint8_t(moduleName.size()));
    // Signing must come after everything else is in place, since the signature covers all bytes
    // before it, including the header and the name.
    Bytes sig = signEd25519(out, privateKeyPem);
    out.insert(out.end(), sig.begin(), sig.end());
    return out;
}

ContainerError checkContainerHeader(std::span<const std::uint8_t> c) {
    // Tested apart from the magic, because startsWithMagic is also false for short input and the
    // caller would be told BadMagic instead of Truncated.
    if (c.size() < 3) return ContainerError::Truncated;
    if (!startsWithMagic(c)) return ContainerError::BadMagic;
    // At least 73 bytes: 8 of header, 1 of body and 64 of signature. Passing this makes the reads
    // of byte 3 and bytes 4 to 7 below stay in range.
    if (c.size() < kContainerHeaderSize + 1 + kSignatureSize) return ContainerError::Truncated;
    if (c[3] != kContainerVersion && c[3] != kUnnamedContainerVersion) return ContainerError::BadVersion;
    if (readLe32(c.data() + 4) > kMaxModuleSize) return ContainerError::TooLarge;
    return ContainerError::None;
}

namespace {

// Where the zlib stream of a verified container ends, and its signed name.
struct Checked {
    std::size_t streamEnd = 0;
    std::string name;
};

// Sets error to None through the header check and changes it only on refusal, so success leaves it
// at None. The tests run from cheap to costly, and the name is compared only after the signature
// over it has held.
std::optional<Checked> check(std::span<const std::uint8_t> c, ContainerError& error, std::string_view expectedName) {
    error = checkContainerHeader(c);
    if (error != ContainerError::None) return std::nullopt;
    const bool named = c[3] == kContainerVersion;
    // Version 1 carries no name to compare, so a caller that asks for one is refused before any
    // key is used.
    if (!named && !expectedName.empty()) {
        error = ContainerError::WrongName;
        return std::nullopt;
    }
    auto& trust = ModuleTrust::instance();
    // Reported separately so that an empty key list is not mistaken for a bad signature. The call
    // to size also loads the default keys when that has not happened yet.
    if (trust.size() == 0) {
        error = ContainerError::NoTrustedKey;
        return std::nullopt;
    }
    // Nothing is inflated before the signature holds: unauthenticated bytes get no work.
    std::size_t signedLen = c.size() - kSignatureSize;
    if (!trust.verify(c.first(signedLen), c.subspan(signedLen))) {
        error = ContainerError::BadSignature;
        return std::nullopt;
    }
    Checked out;
    out.streamEnd = signedLen;
    if (named) {
        // The last signed byte is the name length. With a length of 4, signedLen must be at least
        // 14: 8 of header, 1 of stream, 4 of name and the length byte. The test keeps the
        // subtraction below from running back into the header.
        std::size_t nameLength = c[signedLen - 1];
        // The name and its length byte come after at least one byte of stream.
        if (signedLen < kContainerHeaderSize + 2 + nameLength) {
            error = ContainerError::Truncated;
            return std::nullopt;
        }
        // For a 200-byte container with a 4-byte name, signedLen is 136 and the length byte is at
        // 135. The stream then ends at 131, and the name occupies 131 to 134.
        out.streamEnd = signedLen - 1 - nameLength;
        out.name.assign(reinterpret_cast<const char*>(c.data() + out.streamEnd), nameLength);
        if (!expectedName.empty() && out.name != expectedName) {
            error = ContainerError::WrongName;
            return std::nullopt;
        }
    }
    return out;
}

// Expects a container that check has accepted, because it reads the header and cuts the stream
// without testing bounds again. It writes error only on refusal, so the caller must have set it to
// None first.
std::optional<ModuleImage> inflate(std::span<const std::uint8_t> c, const Checked& checked, ContainerError& error) {
    ModuleImage image;
    image.name = checked.name;
    std::size_t declared = readLe32(c.data() + 4);
    try {
        image.sharedObject =
            zlibInflate(c.subspan(kContainerHeaderSize, checked.streamEnd - kContainerHeaderSize), declared);
    } catch (const Error&) {
        error = ContainerError::BadPayload;
        return std::nullopt;
    }
    // A stream that inflates without an error can still disagree with the signed header, so the
    // exact size is required.
    if (image.sharedObject.size() != declared) {
        error = ContainerError::BadPayload;
        return std::nullopt;
    }
    static constexpr std::uint8_t elf[4] = {0x7f, 'E', 'L', 'F'};
    // The length test comes first, which also keeps the four-byte comparison inside the data.
    if (declared < 64 || std::memcmp(image.sharedObject.data(), elf, 4) != 0) {
        error = ContainerError::NotSharedObject;
        return std::nullopt;
    }
    return image;
}

} // namespace

std::optional<ModuleImage> openContainer(std::span<const std::uint8_t> c, ContainerError& error,
                                         std::string_view expectedName) {
    auto checked = check(c, error, expectedName);
    if (!checked) return std::nullopt;
    return inflate(c, *checked, error);
}

std::optional<VerifiedContainer> verifyContainer(Bytes container, ContainerError& error,
                                                 std::string_view expectedName) {
    auto checked = check(container, error, expectedName);
    if (!checked) return std::nullopt;
    VerifiedContainer v;
    // The bytes are moved only after check has finished with its view of them. Checked holds an
    // offset and its own copy of the name, so neither depends on the old vector.
    v.bytes_ = std::make_shared<const Bytes>(std::move(container));
    v.name_ = std::move(checked->name);
    v.streamEnd_ = checked->streamEnd;
    return v;
}

std::optional<ModuleImage> inflateContainer(const VerifiedContainer& container, ContainerError& error) {
    error = ContainerError::None;
    // A moved-from VerifiedContainer has a null pointer here, and is refused rather than
    // dereferenced.
    if (!container.bytes_) {
        error = ContainerError::Truncated;
        return std::nullopt;
    }
    return inflate(*container.bytes_, Checked{container.streamEnd_, container.name_}, error);
}

// Only the last extension goes: "lib/a.b.vmod" gives "a.b". A dot in first place is kept, so
// ".vmod" stays whole instead of becoming an empty name.
std::string moduleNameOfFile(std::string_view fileName) {
    if (auto slash = fileName.find_last_of('/'); slash != std::string_view::npos)
        fileName.remove_prefix(slash + 1);
    if (auto dot = fileName.rfind('.'); dot != std::string_view::npos && dot > 0)
        fileName = fileName.substr(0, dot);
    return std::string(fileName);
}

// --- Scrambled form -------------------------------------------------------------------

Bytes scrambleContainer(std::span<const std::uint8_t> c) {
    if (c.size() < kContainerHeaderSize + kSignatureSize) throw RangeError("container too short to scramble");
    std::size_t n = c.size();
    // The body is everything between header and signature, so in version 2 it includes the name
    // and its length byte. For 200 bytes, body is 128 and k is 64, which puts the header at offset
    // 128 of the output. With a body of 64 bytes or fewer, the last piece is empty.
    std::size_t body = n - kContainerHeaderSize - kSignatureSize;
    std::size_t k = std::min<std::size_t>(64, body);
    Bytes out;
    out.reserve(n);
    auto put = [&](std::size_t from, std::size_t len) {
        out.insert(out.end(), c.begin() + from, c.begin() + from + len);
    };
    put(kContainerHeaderSize, k);
    put(n - kSignatureSize, kSignatureSize);
    put(0, kContainerHeaderSize);
    put(kContainerHeaderSize + k, body - k);
    return out;
}

// The total length is unchanged by scrambling, so the same body and k can be worked out again from
// the stored size alone.
std::optional<Bytes> unscrambleContainer(std::span<const std::uint8_t> s) {
    if (s.size() < kContainerHeaderSize + kSignatureSize) return std::nullopt;
    std::size_t n = s.size();
    std::size_t body = n - kContainerHeaderSize - kSignatureSize;
    std::size_t k = std::min<std::size_t>(64, body);
    Bytes out;
    out.reserve(n);
    auto put = [&](std::size_t from, std::size_t len) {
        out.insert(out.end(), s.begin() + from, s.begin() + from + len);
    };
    put(k + kSignatureSize, kContainerHeaderSize);            // header
    put(0, k);                                                // stream head
    put(k + kSignatureSize + kContainerHeaderSize, body - k); // stream rest
    put(k, kSignatureSize);                                   // signature
    // Any long enough input can be rearranged, so the magic is what tells a scrambled container
    // from unrelated bytes.
    if (!startsWithMagic(out)) return std::nullopt;
    return out;
}

std::optional<Bytes> readModuleBytes(std::span<const std::uint8_t> stored) {
    if (startsWithMagic(stored)) return Bytes(stored.begin(), stored.end());
    return unscrambleContainer(stored);
}

// --- MD5 header form ------------------------------------------------------------------

std::string md5NameOf(std::span<const std::uint8_t> body) {
    // Takes characters 8 to 15, counted from 0, of the 32-character digest.
    return md5Hex(body).substr(8, kMd5NameLength);
}

namespace {
// Uppercase digits are refused, so a name has one spelling and can be compared as plain text.
bool isMd5Name(std::string_view s) {
    return s.size() == kMd5NameLength && std::all_of(s.begin(), s.end(), [](char ch) {
               return (ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'f');
           });
}
} // namespace

Bytes addMd5Header(std::span<const std::uint8_t> body, std::string_view md5Name) {
    if (!isMd5Name(md5Name)) throw ArgumentError("an MD5 name is 8 lowercase hexadecimal digits");
    // Laid out in place: growing from the 5 lead bytes trips a false array-bounds warning at -O2.
    Bytes out(kMd5HeaderSize + body.size(), 0);
    std::copy(std::begin(kMd5HeaderLead), std::end(kMd5HeaderLead), out.begin());
    std::copy(md5Name.begin(), md5Name.end(), out.begin() + kMd5NameOffset);
    std::copy(body.begin(), body.end(), out.begin() + long(kMd5HeaderSize));
    return out;
}

std::optional<Md5HeaderForm> readMd5HeaderForm(std::span<const std::uint8_t> stored,
                                               std::string_view expectedName) {
    // Must come first: the lead bytes, the name and the start of the body are all read at fixed
    // offsets within these 37 bytes.
    if (stored.size() < kMd5HeaderSize) return std::nullopt;
    if (std::memcmp(stored.data(), kMd5HeaderLead, sizeof kMd5HeaderLead) != 0) return std::nullopt;
    std::string name(reinterpret_cast<const char*>(stored.data()) + kMd5NameOffset, kMd5NameLength);
    if (!isMd5Name(name)) return std::nullopt;
    if (!expectedName.empty() && name != expectedName) return std::nullopt;
    return Md5HeaderForm{std::move(name), Bytes(stored.begin() + kMd5HeaderSize, stored.end())};
}

} // namespace rt

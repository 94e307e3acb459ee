#pragma once
// The signed code-module container and the two stored forms the game site uses.
//
// Container (all offsets in bytes, n = total length):
//   0..2     'C' 'W' 'S'                       signature of a compressed code module
//   3        version, kContainerVersion (2)
//   4..7     uint32 little-endian: length of the shared object once inflated
//   8..      zlib stream (RFC 1950) of the shared object
//   then     the module's name, L bytes of UTF-8 (the name it must be loaded as)
//   n-65     L, one byte
//   n-64..   Ed25519 signature (RFC 8032, pure) over bytes 0..n-65
// The name is signed, so a module signed by a trusted key cannot run as another module.
// Version 1 has neither name nor L; it opens only where no name is checked.
//
// Module files carry the extension ".vmod" (packed resources: ".bvmod").
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace rt {

using Bytes = std::vector<std::uint8_t>;

inline constexpr std::uint8_t kContainerMagic[3] = {'C', 'W', 'S'};
inline constexpr std::uint8_t kContainerVersion = 2;
inline constexpr std::uint8_t kUnnamedContainerVersion = 1;
inline constexpr std::size_t kMaxModuleNameLength = 255;
inline constexpr std::size_t kContainerHeaderSize = 8;
inline constexpr std::size_t kSignatureSize = 64;
// No module is anywhere near this; a claim above it is refused before inflating.
inline constexpr std::size_t kMaxModuleSize = std::size_t{256} << 20;
inline constexpr const char* kModuleExtension = ".vmod";

// Why a container was refused; the text goes into the I/O error and the log.
enum class ContainerError {
    None,
    Truncated,       // shorter than a header and a signature
    BadMagic,        // does not start with "CWS"
    BadVersion,      // a version this runtime does not read
    TooLarge,        // declared inflated size above kMaxModuleSize
    NoTrustedKey,    // no key is trusted, so nothing can be verified
    BadSignature,    // no trusted key verifies the signature
    BadPayload,      // the zlib stream is corrupt or does not inflate to the declared size
    NotSharedObject, // inflated bytes are not an ELF shared object
    WrongName,       // signed for another module name, or for none where one is checked
};
const char* describe(ContainerError e);

// A parsed, verified, inflated container.
struct ModuleImage {
    Bytes sharedObject;
    std::string name; // the signed name; empty for version 1
};

// A detached Ed25519 signature with a PEM private key. Throws rt::Error when the key cannot
// be read or is not Ed25519.
Bytes signEd25519(std::span<const std::uint8_t> message, std::string_view privateKeyPem);

// Builds a container from a shared object and the name it is to be loaded as, signing with
// a PEM private key (Ed25519). Throws rt::Error when the key cannot be read or is not
// Ed25519, RangeError for a name longer than kMaxModuleNameLength.
Bytes packContainer(std::span<const std::uint8_t> sharedObject, std::string_view privateKeyPem,
                    std::string_view moduleName);

// Checks the header alone, without keys or inflation (the cheap tests, in order).
ContainerError checkContainerHeader(std::span<const std::uint8_t> container);

// Verifies against the trusted keys of ModuleTrust, then inflates. With a non-empty
// `expectedName` the signed name must equal it. On refusal returns nullopt and sets `error`.
std::optional<ModuleImage> openContainer(std::span<const std::uint8_t> container, ContainerError& error,
                                         std::string_view expectedName = {});

// A container whose signature a trusted key verified (and whose signed name was the one
// asked for): only verifyContainer makes one, so inflating it needs no second check. It
// keeps its own copy of the bytes, so a file changed after the check changes nothing.
class VerifiedContainer {
public:
    std::span<const std::uint8_t> bytes() const {
        return bytes_ ? std::span<const std::uint8_t>(*bytes_) : std::span<const std::uint8_t>();
    }
    // The signed name; empty for version 1.
    const std::string& name() const { return name_; }

private:
    VerifiedContainer() = default;
    friend std::optional<VerifiedContainer> verifyContainer(Bytes, ContainerError&, std::string_view);
    friend std::optional<ModuleImage> inflateContainer(const VerifiedContainer&, ContainerError&);
    std::shared_ptr<const Bytes> bytes_;
    std::string name_;
    std::size_t streamEnd_ = 0;
};

// The checks of openContainer without the inflation.
std::optional<VerifiedContainer> verifyContainer(Bytes container, ContainerError& error,
                                                 std::string_view expectedName = {});
// The inflation of openContainer, for a container verified before.
std::optional<ModuleImage> inflateContainer(const VerifiedContainer& container, ContainerError& error);

// The name a module file is loaded as: its file name without directory and extension.
std::string moduleNameOfFile(std::string_view fileName);

// --- Stored forms ---------------------------------------------------------------------

// Scrambled form. With b = n - 72 (the zlib stream's length) and k = min(64, b), the stored
// bytes are
//   container[8 .. 8+k)          the first k bytes of the zlib stream
//   container[n-64 .. n)         the signature
//   container[0 .. 8)            the header
//   container[8+k .. n-64)       the rest of the zlib stream
// A pure rearrangement of the same length. A zlib stream never starts with 'C' (its
// first byte names deflate in its low nibble, 8), so a stored file is scrambled exactly
// when it does not begin with "CWS".
Bytes scrambleContainer(std::span<const std::uint8_t> container);
// Reverses scrambleContainer; nullopt when the bytes are too short for the layout or the
// result would not start with "CWS".
std::optional<Bytes> unscrambleContainer(std::span<const std::uint8_t> stored);
// The module bytes as the loader takes them: as they are when they start with "CWS",
// else unscrambled.
std::optional<Bytes> readModuleBytes(std::span<const std::uint8_t> stored);

// MD5 header form, 37 bytes before the container:
//   0..4     'V' 'M' 'D' '5' 0x01
//   5..12    the MD5 name: 8 lowercase hexadecimal digits, bytes 9-16 (1-based) of the
//            lowercase hex MD5 of what follows the header
//   13..36   filler, zero bytes
//   37..     the container (plain or scrambled)
inline constexpr std::size_t kMd5HeaderSize = 37;
inline constexpr std::size_t kMd5NameOffset = 5;
inline constexpr std::size_t kMd5NameLength = 8;
inline constexpr std::uint8_t kMd5HeaderLead[5] = {'V', 'M', 'D', '5', 0x01};

// The MD5 name of a stored file body.
std::string md5NameOf(std::span<const std::uint8_t> body);
Bytes addMd5Header(std::span<const std::uint8_t> body, std::string_view md5Name);
inline Bytes addMd5Header(std::span<const std::uint8_t> body) {
    return addMd5Header(body, md5NameOf(body));
}

struct Md5HeaderForm {
    std::string md5Name;
    Bytes body;
};
// Reads the header form: nullopt when shorter than the header, the lead bytes differ, or
// the name is not 8 hexadecimal digits. With a non-empty `expectedName` the name must
// equal it.
std::optional<Md5HeaderForm> readMd5HeaderForm(std::span<const std::uint8_t> stored,
                                               std::string_view expectedName = {});

} // namespace rt

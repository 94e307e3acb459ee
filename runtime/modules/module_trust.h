#pragma once
// The keys whose signatures let a code module run. Every key in the installation
// directory's "trusted-keys" folder is trusted (the build puts its development key
// there); the shell adds more with --trusted-key.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace rt {

// Where the runtime's own diagnostics go (refused modules, ...). Standard error until
// the shell routes them into its log.
void setRuntimeLog(std::function<void(const std::string&)> log);
void runtimeLog(const std::string& line);

class ModuleTrust {
public:
    static ModuleTrust& instance();
    ~ModuleTrust();

    // A PEM public key (Ed25519). Throws rt::IOError when the file cannot be read or
    // holds no Ed25519 public key.
    void addTrustedKeyFile(const std::string& path);
    void addTrustedKeyPem(std::string_view pem);
    // Every "*.pem" file of a folder; unreadable or foreign files are logged and skipped.
    // A missing folder trusts nothing more. Returns how many keys were added.
    std::size_t addTrustedKeyFolder(const std::string& dir);
    // The installation directory's "trusted-keys" folder; replaces the one trusted by
    // default, which is share/vorna/trusted-keys beside the running program's bin/.
    void setInstallationDirectory(const std::string& dir);
    void clear();
    std::size_t size() const;

    struct KeyInfo {
        std::string origin;      // the file it came from, or "(given in memory)"
        std::string fingerprint; // "SHA256:" and the hex digest of the key's DER public key info
        bool fromInstallation = false;
    };
    // Every trusted key, in the order they were added.
    std::vector<KeyInfo> keys() const;

    // True when any trusted key verifies `signature` over `message`.
    bool verify(std::span<const std::uint8_t> message, std::span<const std::uint8_t> signature) const;

    // The default installation directory: <program dir>/../share/vorna.
    static std::string defaultInstallationDirectory();

private:
    friend class Runtime;
    ModuleTrust();
    struct Key;
    void loadDefaultOnce() const;
    mutable bool defaultLoaded_ = false;
    mutable std::vector<std::shared_ptr<Key>> keys_;
};

} // namespace rt

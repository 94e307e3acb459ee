/*
 * Keeps the list of Ed25519 public keys that module signatures are checked against, and the sink
 * for the runtime's diagnostics. Keys from memory, files and folders all pass through
 * addTrustedKeyPem, which appends to one shared list. The installation's keys are loaded lazily by
 * the first call that queries the list, unless a directory was set or the list was cleared before.
 * Keys carry a mark for that origin, so changing the installation directory replaces them and
 * leaves the others in place.
 */
#include "runtime/modules/module_trust.h"

#include "runtime/core/error.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace rt {

namespace {
// A function-local static is built on first use, so logging works even from the initialisers of
// other static objects.
std::function<void(const std::string&)>& logSlot() {
    static std::function<void(const std::string&)> log;
    return log;
}
} // namespace

void setRuntimeLog(std::function<void(const std::string&)> log) {
    logSlot() = std::move(log);
}

// An empty function counts as no sink, so passing one to setRuntimeLog brings back standard error.
void runtimeLog(const std::string& line) {
    if (auto& log = logSlot()) {
        log(line);
        return;
    }
    std::fprintf(stderr, "%s\n", line.c_str());
}

// Owns its pkey and frees it on destruction. A copy would free the same key twice, so the list
// holds shared pointers rather than Key values.
struct ModuleTrust::Key {
    EVP_PKEY* pkey = nullptr;
    bool fromInstallation = false;
    std::string origin;
    std::string fingerprint;
    ~Key() { EVP_PKEY_free(pkey); }
};

namespace {
// Returns null both for unreadable PEM and for another key type; otherwise the caller owns the
// key.
EVP_PKEY* readPublicKey(std::string_view pem) {
    BIO* bio = BIO_new_mem_buf(pem.data(), int(pem.size()));
    if (!bio) return nullptr;
    EVP_PKEY* key = PEM_read_bio_PUBKEY(bio, nullptr, nullptr, nullptr);
    BIO_free(bio);
    if (key && EVP_PKEY_get_id(key) != EVP_PKEY_ED25519) {
        EVP_PKEY_free(key);
        return nullptr;
    }
    return key;
}

// What `openssl pkey -pubin -outform DER | sha256sum` prints for the same key.
std::string fingerprintOf(EVP_PKEY* key) {
    unsigned char* der = nullptr;
    // With der null, OpenSSL allocates the buffer itself, which is why it is released with
    // OPENSSL_free below.
    int n = i2d_PUBKEY(key, &der);
    if (n <= 0) return {};
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    bool ok = EVP_Digest(der, std::size_t(n), digest, &len, EVP_sha256(), nullptr) == 1;
    OPENSSL_free(der);
    if (!ok) return {};
    static const char hex[] = "0123456789abcdef";
    std::string out = "SHA256:";
    for (unsigned int i = 0; i < len; ++i) {
        // High nibble first, so the byte 0xa7 becomes "a7". The 32 digest bytes give 64 digits
        // after the prefix.
        out += hex[digest[i] >> 4];
        out += hex[digest[i] & 15];
    }
    return out;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw IOError("cannot read trusted key file " + path, errnum::StreamError);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}
} // namespace

ModuleTrust::ModuleTrust() = default;
ModuleTrust::~ModuleTrust() = default;

void ModuleTrust::addTrustedKeyPem(std::string_view pem) {
    EVP_PKEY* key = readPublicKey(pem);
    if (!key) throw IOError("not an Ed25519 public key", errnum::StreamError);
    auto k = std::make_shared<Key>();
    k->pkey = key;
    k->origin = "(given in memory)";
    k->fingerprint = fingerprintOf(key);
    keys_.push_back(std::move(k));
}

void ModuleTrust::addTrustedKeyFile(const std::string& path) {
    try {
        addTrustedKeyPem(readFile(path));
        // Relies on addTrustedKeyPem having just appended the key at the end of the list; if it
        // threw, this line is not reached.
        keys_.back()->origin = path;
    } catch (const IOError& e) {
        throw IOError(e.message() + ": " + path, errnum::StreamError);
    }
}

std::size_t ModuleTrust::addTrustedKeyFolder(const std::string& dir) {
    std::size_t before = keys_.size();
    namespace fs = std::filesystem;
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) return 0;
    std::vector<fs::path> files;
    for (auto& entry : fs::directory_iterator(dir, ec))
        if (entry.path().extension() == ".pem" && entry.is_regular_file(ec)) files.push_back(entry.path());
    // Directory iteration has no specified order, so sorting makes the order of the keys
    // repeatable.
    std::sort(files.begin(), files.end());
    for (auto& f : files) {
        // Caught per file, so one bad file does not keep the rest of the folder from loading.
        try {
            addTrustedKeyFile(f.string());
        } catch (const Error& e) {
            runtimeLog("trusted key skipped: " + e.message());
        }
    }
    return keys_.size() - before;
}

void ModuleTrust::setInstallationDirectory(const std::string& dir) {
    std::erase_if(keys_, [](const std::shared_ptr<Key>& k) { return k->fromInstallation; });
    defaultLoaded_ = true;
    // Taken after the old installation keys are gone, so that the loop marks just the new ones. If
    // one other key remains and the folder adds three, indexes 1 to 3 are marked.
    std::size_t before = keys_.size();
    addTrustedKeyFolder(dir + "/trusted-keys");
    for (std::size_t i = before; i < keys_.size(); ++i)
        keys_[i]->fromInstallation = true;
}

void ModuleTrust::clear() {
    keys_.clear();
    // Counts as loaded, since otherwise the next call to size or verify would bring the default
    // keys back.
    defaultLoaded_ = true;
}

std::size_t ModuleTrust::size() const {
    loadDefaultOnce();
    return keys_.size();
}

std::vector<ModuleTrust::KeyInfo> ModuleTrust::keys() const {
    loadDefaultOnce();
    std::vector<KeyInfo> out;
    for (auto& k : keys_)
        out.push_back({k->origin, k->fingerprint, k->fromInstallation});
    return out;
}

// Drops the program's name and its directory: /opt/app/bin/shell gives /opt/app/share/vorna.
std::string ModuleTrust::defaultInstallationDirectory() {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    return (exe.parent_path().parent_path() / "share" / "vorna").string();
}

void ModuleTrust::loadDefaultOnce() const {
    if (defaultLoaded_) return;
    // The cast lets const queries load on demand. Both fields changed by it are mutable, and
    // setInstallationDirectory sets defaultLoaded_, so this runs at most once.
    const_cast<ModuleTrust*>(this)->setInstallationDirectory(defaultInstallationDirectory());
}

// Tries the keys in order and stops at the first match. With no keys the loop does not run and the
// answer is false. Each key gets a fresh context, so a failed attempt leaves no state for the
// next.
bool ModuleTrust::verify(std::span<const std::uint8_t> message,
                         std::span<const std::uint8_t> signature) const {
    loadDefaultOnce();
    for (auto& key : keys_) {
        EVP_MD_CTX* ctx = EVP_MD_CTX_new();
        if (!ctx) return false;
        bool ok =
            EVP_DigestVerifyInit(ctx, nullptr, nullptr, nullptr, key->pkey) == 1 &&
            EVP_DigestVerify(ctx, signature.data(), signature.size(), message.data(), message.size()) == 1;
        EVP_MD_CTX_free(ctx);
        if (ok) return true;
    }
    return false;
}

} // namespace rt

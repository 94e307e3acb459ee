// Trusted-key files as the shell reads them from the installation directory or from
// --trusted-key: anything but one Ed25519 public key in PEM is refused with an I/O
// error. A key that is taken verifies nothing it did not sign.
#include "runtime/core/error.h"
#include "runtime/modules/module_trust.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        rt::setRuntimeLog([](const std::string&) {});
        return true;
    }();
    (void)quiet;
    auto& trust = rt::ModuleTrust::instance();
    trust.clear();
    std::string_view pem(reinterpret_cast<const char*>(data), size);
    try {
        trust.addTrustedKeyPem(pem);
        if (trust.size() != 1) __builtin_trap();
        const uint8_t message[] = {'v', 'o', 'r', 'n', 'a'};
        uint8_t signature[64] = {};
        if (trust.verify(message, signature)) __builtin_trap();
    } catch (const rt::Error&) {
    }
    trust.clear();
    return 0;
}

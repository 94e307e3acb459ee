// Texts the shell takes from outside: the game page address's query (from the login
// page's navigation) and the client's version list from the game site. Whatever a
// decoded component is, encoding it and decoding again gives it back.
#include "shell/query.h"
#include "shell/version_list.h"

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        for (const auto& [name, value] : shell::parseQuery(text))
            if (shell::decodeURIComponent(shell::encodeURIComponent(value)) != value) __builtin_trap();
    } catch (const std::exception&) {
    }
    try {
        std::string plain = shell::decodeURIComponent(text);
        if (shell::decodeURIComponent(shell::encodeURIComponent(plain)) != plain) __builtin_trap();
    } catch (const std::exception&) {
    }
    for (const auto& e : shell::entriesFor(text, "linux")) {
        if (e.version.empty() || e.downloadAddress.empty()) __builtin_trap();
        if (shell::newer(e.version, e.version)) __builtin_trap();
    }
    return 0;
}

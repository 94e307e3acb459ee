// Form-encoded answers ("a=1&b=x%20y") as the HTTP client's variables read them: what
// they read is written in a form that reads back and is written again byte for byte.
#include "runtime/net/http.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    rt::HttpVariables vars(std::string(reinterpret_cast<const char*>(data), size));
    std::string written = vars.toString();
    if (rt::HttpVariables(written).toString() != written) __builtin_trap();
    return 0;
}

// Form-encoded answers ("a=1&b=x%20y") as the HTTP client's variables read them.
#include "runtime/net/http.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    rt::HttpVariables vars(std::string(reinterpret_cast<const char*>(data), size));
    (void)vars.toString();
    return 0;
}

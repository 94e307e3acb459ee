// The character registration answer and the publisher's setting file with the site code
// it applies to. The input is the answer, a NUL, the site code, a NUL and the setting.
#include "register/RegisterRequest.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    auto part = [&input] {
        size_t nul = input.find('\0');
        std::string_view head = input.substr(0, nul);
        input = nul == std::string_view::npos ? std::string_view() : input.substr(nul + 1);
        return head;
    };
    (void)creation::RegisterRequest::read(part());
    std::string_view site = part();
    auto n = creation::PublisherNotice::numberOf(site);
    auto address = creation::PublisherNotice::addressFor(n.value_or(0), input);
    // The address is only ever the setting's own first line with the number put in.
    if (address && address->find_first_of("\r\n") != std::string::npos) __builtin_trap();
    if (address && !address->starts_with("http://") && !address->starts_with("https://")) __builtin_trap();
    return 0;
}

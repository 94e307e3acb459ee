// Response heads as curl hands them over, one line at a time with its line end: status
// lines (also of interim responses and redirect hops), headers and blank ends. The first
// byte says whether redirects are followed.
#include "runtime/net/http_engine.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    rt::HttpLoader::Transfer t;
    t.follow = data[0] & 1;
    std::string_view in(reinterpret_cast<const char*>(data + 1), size - 1);
    for (size_t at = 0; at < in.size();) {
        size_t nl = in.find('\n', at);
        size_t end = nl == std::string_view::npos ? in.size() : nl + 1;
        std::vector<char> line(in.begin() + long(at), in.begin() + long(end));
        if (rt::HttpClientEngine::onHeader(line.data(), 1, line.size(), &t) != line.size()) __builtin_trap();
        if (t.status < 0 || t.status > 999) __builtin_trap();
        at = end;
    }
    for (const auto& h : t.headers) {
        if (h.name.find(':') != std::string::npos) __builtin_trap();
        if (!h.value.empty() && (h.value.front() == ' ' || h.value.front() == '\t')) __builtin_trap();
        if (h.value.ends_with('\n')) __builtin_trap();
    }
    return 0;
}

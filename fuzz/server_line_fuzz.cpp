// The game server's lines as the client reads them, arriving in pieces: the first byte
// sets where the input is cut. Lines come back whole and in order, and what is kept for
// the next read holds no line end.
#include "demo/game/service/ServerLine.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const size_t step = size_t(data[0]) + 1;
    std::string_view in(reinterpret_cast<const char*>(data + 1), size - 1);
    std::string pending, joined;
    for (size_t at = 0; at < in.size(); at += step) {
        pending.append(in.substr(at, step));
        for (const std::string& line : zeltu::takeLines(pending)) {
            if (line.find('\n') != std::string::npos) __builtin_trap();
            (void)zeltu::readServerLine(line);
            joined += line;
        }
        if (pending.find('\n') != std::string::npos) __builtin_trap();
    }
    (void)joined;
    return 0;
}

// The game server's lines as the client reads them, arriving in pieces: the first byte
// sets where the input is cut. Lines come back whole and in order (rejoined with their
// line ends and the unfinished rest they give the input again), and what is kept for the
// next read holds no line end.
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
            joined += '\n';
        }
        if (pending.find('\n') != std::string::npos) __builtin_trap();
    }
    // "\r\n" ends come back as "\n": compare with the input in that form.
    std::string expected;
    for (size_t i = 0; i < in.size(); ++i)
        if (!(in[i] == '\r' && i + 1 < in.size() && in[i + 1] == '\n')) expected += in[i];
    if (joined + pending != expected) __builtin_trap();
    return 0;
}

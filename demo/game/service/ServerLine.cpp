/*
 * Cuts received text into whole lines and turns each line into a verb with its values. takeLines
 * works on a buffer the caller keeps between reads, and readServerLine takes one cut line and
 * keeps no state. An unknown or empty line is no error: it comes back with the verb Other.
 */
#include "demo/game/service/ServerLine.h"

#include <charconv>
#include <sstream>

namespace zeltu {

std::vector<std::string> takeLines(std::string& pending) {
    std::vector<std::string> lines;
    size_t start = 0;
    // With "AB\r\nCD" the newline is at 3, so the line "AB\r" loses its "\r", start becomes 4 and
    // "CD" stays for the next read.
    for (size_t nl; (nl = pending.find('\n', start)) != std::string::npos; start = nl + 1) {
        std::string line = pending.substr(start, nl - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
    }
    // One erase after the loop, since start counts from the front of the untouched buffer; with no
    // newline it is 0 and nothing goes.
    pending.erase(0, start);
    return lines;
}

ServerLine readServerLine(std::string_view text) {
    std::istringstream words{std::string(text)};
    std::string verb;
    words >> verb;
    ServerLine line;
    if (verb == "WELCOME") {
        line.verb = ServerLine::Verb::Welcome;
        words >> line.nick >> line.server;
    } else if (verb == "DENIED") {
        line.verb = ServerLine::Verb::Denied;
    } else if (verb == "PONG") {
        line.verb = ServerLine::Verb::Pong;
        std::string token;
        int seq = 0;
        if (words >> token) {
            auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), seq);
            // Both tests are needed: "12x" parses as 12 but stops before the end, and a number too
            // large for int sets ec. Either way seq stays empty.
            if (ec == std::errc() && end == token.data() + token.size()) line.seq = seq;
        }
    }
    return line;
}

} // namespace zeltu

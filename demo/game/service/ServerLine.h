#pragma once
// The game server's side of the line protocol, as the client reads it: what arrived is
// cut into whole lines, and each line is taken apart into its verb and words.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zeltu {

struct ServerLine {
    enum class Verb { Other, Welcome, Denied, Pong };
    Verb verb = Verb::Other;
    std::string nick, server;  // WELCOME
    std::optional<int> seq;    // PONG; none when the token is no number that fits
};

// Takes every whole line off the front of `pending` (without its "\n" or "\r\n") and
// leaves the unfinished rest there.
std::vector<std::string> takeLines(std::string& pending);
ServerLine readServerLine(std::string_view line);

} // namespace zeltu

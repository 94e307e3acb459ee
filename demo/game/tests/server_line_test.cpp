/*
 * Checks the two steps of reading server text: takeLines cuts finished lines off a growing buffer,
 * and readServerLine turns one line into a verb and its words.
 */
#include "demo/game/service/ServerLine.h"

#include <gtest/gtest.h>

using zeltu::ServerLine;

TEST(ServerLine, LinesComeWholeWhateverPiecesTheyArriveIn) {
    const std::string stream = "WELCOME Ayla Vorna-1\r\nPONG 1\n\nPONG 2\nDEN";
    // Size 3 parts the first line's ending: its \r is at index 20, the last of the seventh piece,
    // and its \n opens the eighth.
    for (size_t piece : {size_t(1), size_t(3), stream.size()}) {
        std::string pending;
        std::vector<std::string> lines;
        for (size_t at = 0; at < stream.size(); at += piece) {
            pending += stream.substr(at, piece);
            for (auto& l : zeltu::takeLines(pending))
                lines.push_back(l);
        }
        EXPECT_EQ(lines, (std::vector<std::string>{"WELCOME Ayla Vorna-1", "PONG 1", "", "PONG 2"})) << piece;
        EXPECT_EQ(pending, "DEN");
    }
}

TEST(ServerLine, VerbsAndTheirWords) {
    struct Case {
        const char* line;
        ServerLine::Verb verb;
        std::optional<int> seq;
    };
    // A number counts only when the whole word is digits that fit an int; otherwise seq stays
    // empty, yet the verb is still Pong. Verbs are matched by case.
    const Case cases[] = {
        {"PONG 7", ServerLine::Verb::Pong, 7},
        {"PONG 7x", ServerLine::Verb::Pong, std::nullopt},
        {"PONG 99999999999", ServerLine::Verb::Pong, std::nullopt},
        {"PONG", ServerLine::Verb::Pong, std::nullopt},
        {"DENIED", ServerLine::Verb::Denied, std::nullopt},
        {"welcome a b", ServerLine::Verb::Other, std::nullopt},
        {"", ServerLine::Verb::Other, std::nullopt},
    };
    for (const auto& c : cases) {
        auto line = zeltu::readServerLine(c.line);
        EXPECT_EQ(line.verb, c.verb) << c.line;
        EXPECT_EQ(line.seq, c.seq) << c.line;
    }
    auto welcome = zeltu::readServerLine("WELCOME Ayla Vorna-1 extra");
    EXPECT_EQ(welcome.nick, "Ayla");
    EXPECT_EQ(welcome.server, "Vorna-1");
}

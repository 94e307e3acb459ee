/*
 * Checks the steps between the login page and the game: which addresses count as the game page,
 * which start parameters follow from its query, and which addresses the test channel changes. All
 * of them are plain functions, so the cases need no stage or network.
 */
#include "shell/handoff.h"

#include <gtest/gtest.h>

using namespace shell;

TEST(Handoff, BaseAddressTest) {
    const std::string base = "https://oyun.example.com";
    struct Case {
        const char* address;
        Navigation expected;
    } cases[] = {
        {"https://oyun.example.com/client/game.jsp?user=a&key=b", Navigation::GamePage},
        {"HTTPS://Oyun.Example.COM/client/game.jsp?user=a", Navigation::GamePage},
        {"https://oyun.example.com.evil.net/client/game.jsp?user=a", Navigation::Foreign},
        {"https://evil.net/client/game.jsp?next=https://oyun.example.com/", Navigation::Foreign},
        {"https://oyun.example.com:8443/client/game.jsp?x", Navigation::Foreign},
        {"https://oyun.example.com/giris.jsp?v=1", Navigation::Other},
        {"https://oyun.example.com/client/game.jsp", Navigation::Other}, // no "?"
    };
    // The host must match as a whole, ignoring case. A longer host that begins with the base,
    // another port, or the base inside a query is foreign.
    for (auto& c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(classifyNavigation(c.address, base), c.expected);
    }
    // The query starts after the first match; a second one belongs to a value.
    EXPECT_EQ(gamePageQuery("https://h/x/client/game.jsp?a=1/client/game.jsp?b=2"),
              "a=1/client/game.jsp?b=2");
}

TEST(Handoff, StartParameters) {
    // A missing site becomes blank and a missing logintype becomes "1", while a blank p2 and the
    // unknown "extra" are left out.
    QueryRecord r{{"user", "ali"}, {"key", "k"}, {"p2", ""}, {"rid", "7"}, {"extra", "x"}};
    StartParameters p = startParameters(r, "https://h/test/client/config.xml");
    EXPECT_EQ(p, (StartParameters{{"user", "ali"},
                                  {"key", "k"},
                                  {"site", ""},
                                  {"logintype", "1"},
                                  {"config", "https://h/test/client/config.xml"},
                                  {"rid", "7"}}));
    r["p2"] = "abc";
    r["logintype"] = "3";
    p = startParameters(r, "c");
    EXPECT_EQ(p[3].second, "3");
    // Once it has a value, p2 stands straight after config.
    EXPECT_EQ(p[5], (std::pair<std::string, std::string>{"p2", "abc"}));
}

TEST(Handoff, TestChannelGoesIntoExactlyTwoAddresses) {
    // The version is encoded as a URI component, so its blank becomes %20.
    EXPECT_EQ(loginPageAddress("https://h", true, "1.0 beta", "linux"),
              "https://h/test/giris.jsp?v=1.0%20beta&p=linux");
    EXPECT_EQ(loginPageAddress("https://h", false, "1.0", "android"), "https://h/giris.jsp?v=1.0&p=android");
    EXPECT_EQ(configAddress("https://h", true), "https://h/test/client/config.xml");
    EXPECT_EQ(configAddress("https://h", false), "https://h/client/config.xml");
}

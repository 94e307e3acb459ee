/*
 * Checks the pure parts of the login path on tables of inputs and expected results: escaping and
 * joining the credentials, turning a server code into a message, sorting a login answer into
 * success, queue or refusal, and working out glyphs and progress. The answer tests build a small
 * XML element from attribute text and read it back through readLoginAnswer, so they need no
 * server. A queue answer leads on to the digit test, as its place is what digitsOf writes out. The
 * tests share no state and can run in any order.
 */
#include "game-loader/loading.h"
#include "game-loader/queue/LoginQueue.h"
#include "game-loader/queue/LoginResultValue.h"
#include "game-loader/utils/CopyBitmapDataUtils.h"
#include "game-loader/utils/LoginCredentials.h"

#include <gtest/gtest.h>

using namespace gameloader;
using namespace gameloader::queue;

TEST(LoginCredentials, NameEscapes) {
    // Escaping works on UTF-8 bytes, so ç becomes two groups. The length 3 in the last case is
    // needed because a string built from the bare literal would stop at the zero byte.
    const std::pair<std::string, std::string> cases[] = {
        {"a b", "a%20b"}, {"ç", "%C3%A7"}, {"a+b/c@d", "a+b/c@d"}, {"x*_-.9", "x*_-.9"},
        {"a|b&c=", "a%7Cb%26c%3D"}, {std::string("a\0b", 3), "a%00b"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(myUrlEncode(in), out) << in;
    // The pipe separates the fields, which is why a pipe inside a name has to come out as %7C.
    EXPECT_EQ(credentialsText("a b", "k", "123", "0"), "a%20b|k|123|0");
}

TEST(LoginResultValue, MessagesOfTheCodes) {
    // Matching is exact, down to the trailing space: "Ip Is Forbid " has a message, while the same
    // code without the space comes back unchanged, as an unknown code does.
    const std::pair<std::string, std::string> cases[] = {
        {"Login Failed", "Server meşgul"},
        {"Parameter Site Data Error", "Site veri hatası!"},
        {"Ip Is Forbid ", "Mevcut IP yasaklanmıştır"},
        {"Ip Is Forbid", "Ip Is Forbid"},
        {"Check Code Failed 1", "Check Code Failed 1"},
        {"Check Code Failed 2",
         "Hesabınız şuan kontrol edilmektedir,  5 dk sonra tekrar giriş yapın, tekrar hata olşursa 15 dk bekleyiniz"},
        {"", ""},
        {"Something New", "Something New"},
    };
    for (const auto& [code, message] : cases) EXPECT_EQ(LoginResultValue::getTipMessageByType(code), message) << code;
}

namespace {
LoginAnswer answer(const char* attributes) {
    pugi::xml_document doc;
    EXPECT_TRUE(doc.load_string((std::string("<result ") + attributes + "/>").c_str()));
    return readLoginAnswer(doc.document_element());
}
} // namespace

TEST(LoginAnswer, QueueIntervalsAndWaits) {
    struct Case { const char* message; double interval, wait, place; };
    // The message reads place|milliseconds|count. Places up to 100 poll after 5000 ms, up to 200
    // after 10000, up to 300 after 20000, and beyond that after 30000. The wait is whole minutes
    // plus one, so 59999 gives 1 and 60000 gives 2, but -2 passes through as a marker.
    const Case cases[] = {
        {"100|0|1", 5000, 1, 100},       {"101|0|1", 10000, 1, 101},
        {"200|0|1", 10000, 1, 200},      {"201|0|1", 20000, 1, 201},
        {"300|0|1", 20000, 1, 300},      {"301|0|1", 30000, 1, 301},
        {"150|59999|3", 10000, 1, 150},  {"150|60000|3", 10000, 2, 150},
        {"150|-2|3", 10000, -2, 150},    {"-1|-2|0", 5000, -2, -1},
        {"1000000000000|5000|0", 30000, 1, 1e12},
    };
    for (const auto& c : cases) {
        auto a = answer((std::string("userId='0' value='false' message='") + c.message + "'").c_str());
        ASSERT_EQ(a.kind, LoginAnswer::Kind::Queue) << c.message;
        EXPECT_EQ(a.intervalMs, c.interval) << c.message;
        EXPECT_EQ(a.wait, c.wait) << c.message;
        EXPECT_EQ(a.place, c.place) << c.message;
    }
    EXPECT_EQ(answer("message='5|-2|7'").count, "7");
}

TEST(LoginAnswer, SuccessNeedsAUserAndNoFalseValue) {
    struct Case { const char* attributes; LoginAnswer::Kind kind; };
    // Success takes a nonzero userId and a value that is not false; a missing userId is refused
    // like a zero one.
    const Case cases[] = {
        {"userId='12' value='true' message='Login Succeed'", LoginAnswer::Kind::Success},
        {"userId='0' value='true' message='Login Succeed'", LoginAnswer::Kind::Refusal},
        {"userId='12' value='false' message='Login Failed'", LoginAnswer::Kind::Refusal},
        {"value='true'", LoginAnswer::Kind::Refusal},
        {"userId='12' message='a|b|c'", LoginAnswer::Kind::Refusal}, // queue fields that are not numbers
        {"message='1|2'", LoginAnswer::Kind::Refusal},
    };
    for (const auto& c : cases) EXPECT_EQ(answer(c.attributes).kind, c.kind) << c.attributes;
    // The trailing space must survive parsing, or the code would no longer match its entry in the
    // message table.
    EXPECT_EQ(answer("userId='0' message='Ip Is Forbid '").message, "Ip Is Forbid ");
}

TEST(QueueDigits, PlaceIsWrittenWithAtLeastTwoGlyphs) {
    // A negative place gives no glyphs at all, and a large one must be written out in full rather
    // than with an exponent.
    const std::pair<double, std::string> cases[] = {{7, "07"}, {123, "123"}, {0, "00"}, {-1, ""}, {1e12, "1000000000000"}};
    for (const auto& [place, glyphs] : cases) EXPECT_EQ(CopyBitmapDataUtils::digitsOf(place), glyphs) << place;
}

TEST(VersionTablesProgress, FillsTheFirstHalfOfTheSmallLoadingScreen) {
    // The share is scaled to 50 and cut to a whole number: 100 of 400 is 12.5, shown as 12. A zero
    // total gives 0, and results are held between 0 and 50.
    const struct { double loaded, total; int percent; } cases[] = {
        {0, 0, 0}, {100, 0, 0}, {0, 400, 0}, {100, 400, 12}, {400, 400, 50}, {900, 400, 50}, {-5, 400, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(gameloader::Loading::versionTablesPercent(c.loaded, c.total), c.percent) << c.loaded << "/" << c.total;
}

/*
 * Pins the wording of a log entry, the user id and the text joined by two spaces, and the GET
 * request that carries it with level 5000.
 */
#include "game-loader/utils/ErrorLog.h"

#include "runtime/net/http_variables.h"

#include <gtest/gtest.h>

using namespace gameloader;

TEST(ErrorLog, EntryTextAndAddress) {
    EXPECT_EQ(ErrorLog::entryText(rt::Value(42), "x"), "UserId:42  x");
    auto request = ErrorLog::entryRequest(rt::Value(42), "x", "http://site/");
    EXPECT_EQ(request->url, "http://site/logReuest");
    EXPECT_EQ(request->method, "GET");
    auto vars = std::dynamic_pointer_cast<rt::HttpVariables>(request->data.object());
    ASSERT_TRUE(vars);
    EXPECT_EQ(vars->variable("level").toString(), "5000");
    EXPECT_EQ(vars->variable("text").toString(), "UserId:42  x");
}

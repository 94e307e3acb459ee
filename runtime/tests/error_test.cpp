/*
 * Checks that an error's text joins class name, number and message, and that the number part drops
 * out when none is given.
 */
#include "runtime/core/error.h"

#include <gtest/gtest.h>

TEST(Errors, TextFormCarriesClassNumberAndMessage) {
    rt::ReferenceError e = rt::undefinedVariable("zeltu.lunch.Zeltu");
    EXPECT_EQ(e.className(), "ReferenceError");
    EXPECT_EQ(e.number(), 1065);
    EXPECT_EQ(e.toString(), "ReferenceError: Error #1065: Variable zeltu.lunch.Zeltu is not defined.");
    EXPECT_NE(std::string(e.stackText()).find(e.toString()), std::string::npos);
    EXPECT_EQ(rt::Error("plain").toString(), "Error: plain");
}

/*
 * Checks Base64 in both directions: known vectors, bytes that need the last two alphabet symbols,
 * forgiving input and refused input. Decoding yields raw bytes, which a small helper turns into a
 * string for comparison.
 */
#include "runtime/util/base64.h"

#include "runtime/core/error.h"

#include <gtest/gtest.h>

namespace {
std::string text(const std::vector<std::uint8_t>& v) {
    return {v.begin(), v.end()};
}
} // namespace

TEST(Base64, Rfc4648Vectors) {
    const std::pair<const char*, const char*> cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
    };
    for (auto [plain, encoded] : cases) {
        EXPECT_EQ(rt::base64Encode(std::string_view(plain)), encoded);
        EXPECT_EQ(text(rt::base64Decode(encoded)), plain);
    }
}

// FB FF BF splits into the six-bit values 62, 63, 62, 63, which are + / + /. The lone 00 becomes
// AA and two padding signs.
TEST(Base64, HighBytesUseTheStandardAlphabet) {
    const std::vector<std::uint8_t> bytes = {0xFB, 0xFF, 0xBF, 0x00};
    EXPECT_EQ(rt::base64Encode(bytes), "+/+/AA==");
    EXPECT_EQ(rt::base64Decode("+/+/AA=="), bytes);
}

TEST(Base64, LenientAboutWhiteSpaceAndPadding) {
    const std::pair<const char*, const char*> cases[] = {
        {"Zm9v\r\nYmFy", "foobar"}, {" Zm 9v Yg == ", "foob"}, {"Zm9vYg", "foob"},
        {"Zm9vYmE", "fooba"},       {"Zm9vYg=", "foob"},       {"\tZg==\n", "f"},
    };
    for (auto [encoded, plain] : cases)
        EXPECT_EQ(text(rt::base64Decode(encoded)), plain) << encoded;
}

// Covers the URL-safe symbols - and _, data after padding, surplus padding, and a single leftover
// symbol, whose six bits cannot make a byte.
TEST(Base64, RejectsInvalidText) {
    for (const char* bad : {"Zm9v!", "Zm-9", "Zg==Zg==", "Z", "Zm9vY", "====", "Zg===", "Zm9v\x80", "Zm_v"})
        EXPECT_THROW(rt::base64Decode(bad), rt::ArgumentError) << bad;
}

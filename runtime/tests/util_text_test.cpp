/*
 * Checks the UTF-8, number, URL and JSON helpers against literal inputs with exact expected
 * results. The tests share no state, so their order does not matter. Most table loops stream the
 * failing input, and the EXPECT macros let the remaining rows run after a mismatch. Letters typed
 * directly in the literals are compared as UTF-8 bytes, so the file's encoding is part of the
 * expectations.
 */
#include "runtime/util/numbers.h"
#include "runtime/util/text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

using namespace std::string_literals;

TEST(Utf8, InvalidBytesDecodeAsReplacementWithoutOverread) {
    const char32_t R = rt::kReplacementCharacter;
    // How many replacements appear depends on where a sequence stops being possible. E2 82 is a
    // valid start, so the pair yields one; 80 can never follow E0, so E0 80 AF yields three.
    // Literals are split where a following letter such as b would otherwise be read as part of the
    // hex escape.
    const std::pair<std::string, std::u32string> cases[] = {
        {"ağaç", U"ağaç"},
        {"\xF0\x9F\x98\x80!", U"\U0001F600!"},
        {"a\x80"
         "b",
         {U'a', R, U'b'}}, // lone continuation byte
        {"\xC3", {R}},     // truncated at the end
        {"\xE2\x82"
         "x",
         {R, U'x'}},                        // truncated three-byte form: one replacement
        {"\xC0\xAF", {R, R}},               // overlong slash
        {"\xE0\x80\xAF", {R, R, R}},        // overlong three-byte
        {"\xED\xA0\x80", {R, R, R}},        // surrogate
        {"\xF4\x90\x80\x80", {R, R, R, R}}, // past U+10FFFF
        {"\xFF\xFE", {R, R}},
        {"\xF0\x9F\x98", {R}},
    };
    for (const auto& [bytes, expected] : cases) {
        EXPECT_EQ(rt::decodeUtf8(bytes), expected) << bytes;
        EXPECT_EQ(rt::codePointCount(bytes), expected.size()) << bytes;
        EXPECT_EQ(rt::toWellFormedUtf8(bytes), rt::encodeUtf8(expected)) << bytes;
        // Input counts as well formed exactly when decoding and encoding it again gives the same
        // bytes.
        EXPECT_EQ(rt::isWellFormedUtf8(bytes), bytes == rt::encodeUtf8(expected)) << bytes;
    }
    // A genuine U+FFFD in the input is valid text and must not be taken for a decoding error.
    EXPECT_EQ(rt::toWellFormedUtf8("\uFFFD kept"), "\uFFFD kept");
    EXPECT_FALSE(rt::isWellFormedUtf8("eight ok\xE2\x82"));
    EXPECT_EQ(rt::encodeUtf8(U"İş"), "İş");
    // Surrogates and values past U+10FFFF have no UTF-8 form, so each one is encoded as U+FFFD.
    EXPECT_EQ(rt::encodeUtf8(std::u32string{0xD800, 0x110000}), "\uFFFD\uFFFD");
}

TEST(Utf8, PositionsCountCodePoints) {
    // Twenty code points in 24 bytes: ü, ı, İ and ğ take two bytes each, so byte offsets would
    // give wrong positions from index 2 on. The letter n stands at 2, 7 and 14.
    const std::string s = "Günaydın, İstanbul ğ";
    EXPECT_EQ(rt::codePointCount(s), 20u);
    EXPECT_EQ(rt::substrCodePoints(s, 3, 5), "aydın");
    EXPECT_EQ(rt::substrCodePoints(s, 10), "İstanbul ğ");
    EXPECT_EQ(rt::substrCodePoints(s, 19, 99), "ğ");
    EXPECT_EQ(rt::substrCodePoints(s, 40, 2), "");
    EXPECT_EQ(rt::charAt(s, 6), "ı");
    EXPECT_EQ(rt::charAt(s, 20), "");
    // The truncated sequence occupies one position, yet its raw bytes come back, not a replacement
    // character.
    EXPECT_EQ(rt::charAt("a\xE2\x82"
                         "b",
                         1),
              "\xE2\x82");
    EXPECT_EQ(rt::indexOf(s, "ın"), 6);
    EXPECT_EQ(rt::indexOf(s, "n", 5), 7);
    EXPECT_EQ(rt::indexOf(s, "yok"), -1);
    // An empty needle matches at the start position, clamped to the length: 99 becomes 20.
    EXPECT_EQ(rt::indexOf(s, "", 99), 20);
    EXPECT_EQ(rt::lastIndexOf(s, "n"), 14);
    // The start position is inclusive: a match beginning at 14 is found from 14, while from 13 the
    // search falls back to 7.
    EXPECT_EQ(rt::lastIndexOf(s, "n", 14), 14);
    EXPECT_EQ(rt::lastIndexOf(s, "n", 13), 7);
    EXPECT_EQ(rt::lastIndexOf(s, "ğ"), 19);
    EXPECT_EQ(rt::lastIndexOf(s, "G", 0), 0);
}

TEST(Utf8, CaseMappingOfTurkishLetters) {
    // Default rules map both i and ı to I, and İ to a plain i, so changing case there and back can
    // lose the dot. Turkish rules keep the pairs i/İ and ı/I apart. ß stays as it is in both
    // directions.
    const struct {
        const char* in;
        const char* upper;
        const char* lower;
        rt::CaseRules rules;
    } cases[] = {
        {"ığüşöç", "IĞÜŞÖÇ", "ığüşöç", rt::CaseRules::Default},
        {"İĞÜŞÖÇ", "İĞÜŞÖÇ", "iğüşöç", rt::CaseRules::Default},
        {"istanbul IRMAK", "ISTANBUL IRMAK", "istanbul irmak", rt::CaseRules::Default},
        {"istanbul IRMAK", "İSTANBUL IRMAK", "istanbul ırmak", rt::CaseRules::Turkish},
        {"Ÿÿ Łł Ŋŋ Žž ß", "ŸŸ ŁŁ ŊŊ ŽŽ ß", "ÿÿ łł ŋŋ žž ß", rt::CaseRules::Default},
        {"Ωω Жж Ёё", "ΩΩ ЖЖ ЁЁ", "ωω жж ёё", rt::CaseRules::Default},
        {"HTTP://A/İmg.PNG", "HTTP://A/İMG.PNG", "http://a/img.png", rt::CaseRules::Default},
        {"a\xFF"
         "b",
         "A\xFF"
         "B",
         "a\xFF"
         "b",
         rt::CaseRules::Default}, // invalid bytes kept
    };
    for (const auto& c : cases) {
        EXPECT_EQ(rt::toUpper(c.in, c.rules), c.upper) << c.in;
        EXPECT_EQ(rt::toLower(c.in, c.rules), c.lower) << c.in;
    }
}

TEST(Utf8, TrimAndSplit) {
    EXPECT_EQ(rt::trim("\u3000\u00A0 \t\r\n şey \u2028\uFEFF"), "şey");
    EXPECT_EQ(rt::trimStart("  a b  "), "a b  ");
    EXPECT_EQ(rt::trimEnd("  a b \u00A0"), "  a b");
    EXPECT_EQ(rt::trim(" \u00A0 "), "");
    EXPECT_TRUE(rt::isWhiteSpace(0x3000));
    // U+200B, the zero width space, is not white space despite its name.
    EXPECT_FALSE(rt::isWhiteSpace(0x200B));

    using V = std::vector<std::string>;
    EXPECT_EQ(rt::split("a,b,,c", ","), (V{"a", "b", "", "c"}));
    // The limit drops the remaining pieces; "c" is not left attached to the last one.
    EXPECT_EQ(rt::split("a, b, c", ", ", 2), (V{"a", "b"}));
    EXPECT_EQ(rt::split("", ","), (V{""}));
    EXPECT_EQ(rt::split("çığ", ""), (V{"ç", "ı", "ğ"}));
    // An empty separator splits into code points, so empty text gives no pieces, whereas a real
    // separator gives one empty piece.
    EXPECT_EQ(rt::split("", ""), V{});
    EXPECT_EQ(rt::split(",x,", ","), (V{"", "x", ""}));
    // Inserted text is not searched again; otherwise the a in "ba" would match without end.
    EXPECT_EQ(rt::replaceAll("aaa", "a", "ba"), "bababa");
    EXPECT_EQ(rt::replaceAll("a.b.c", ".", ""), "abc");
    EXPECT_EQ(rt::replaceAll("abc", "", "x"), "abc");
}

TEST(ScriptNumbers, ParseLeniently) {
    // Parsing stops at the first character that cannot continue the number, so "1e3" is 1. A
    // leading zero does not mean octal, and 0x selects base 16.
    const std::pair<const char*, double> ints[] = {
        {"42", 42}, {"  -17px", -17}, {"\u00A0+8", 8}, {"0x1F", 31},   {"0X1fz", 31},
        {"3.9", 3}, {"1e3", 1},       {"007", 7},      {"-0x10", -16}, {"99999999999999999999", 1e20},
    };
    for (auto [text, value] : ints)
        EXPECT_EQ(rt::parseInt(text), value) << text;
    EXPECT_EQ(rt::parseInt("ff", 16), 255);
    EXPECT_EQ(rt::parseInt("0x10", 16), 16);
    // 2 is not a binary digit, so only "10" is read.
    EXPECT_EQ(rt::parseInt("102", 2), 2);
    EXPECT_EQ(rt::parseInt("z", 36), 35);
    // NaN never equals itself, hence isnan. A bare "0x" has no digits after its prefix and is not
    // read as 0.
    for (const char* text : {"", "  ", "px", "-", "0x", "+-1",
                             "\xFF"
                             "1"})
        EXPECT_TRUE(std::isnan(rt::parseInt(text))) << text;
    EXPECT_TRUE(std::isnan(rt::parseInt("1", 1)));
    EXPECT_TRUE(std::isnan(rt::parseInt("1", 37)));

    // An exponent without digits is ignored, so "1e+" is 1. Hex is not recognised here: "0x10"
    // stops at the x and gives 0.
    const std::pair<const char*, double> floats[] = {
        {"3.25abc", 3.25},   {" -0.5", -0.5},     {".5", 0.5},
        {"5.", 5},           {"1e3", 1000},       {"1e", 1},
        {"1e+", 1},          {"2.5E-3x", 0.0025}, {"-Infinityx", -INFINITY},
        {"1e400", INFINITY}, {"1e-400", 0},       {"0.1", 0.1},
        {"\t\n12", 12},      {"0x10", 0},
    };
    for (auto [text, value] : floats)
        EXPECT_EQ(rt::parseFloat(text), value) << text;
    for (const char* text : {"", ".", "e5", "-.", "Inf", "abc"})
        EXPECT_TRUE(std::isnan(rt::parseFloat(text))) << text;
}

TEST(ScriptNumbers, TextForm) {
    // Plain decimals reach down to 1e-6 and up to 1e20; 1.5e-7 and 1e21 take an exponent. Negative
    // zero loses its sign.
    const std::pair<double, const char*> cases[] = {
        {0, "0"},
        {-0.0, "0"},
        {3, "3"},
        {-42, "-42"},
        {0.1, "0.1"},
        {0.1 + 0.2, "0.30000000000000004"},
        {1.5e-7, "1.5e-7"},
        {1e-6, "0.000001"},
        {123.456, "123.456"},
        {1e21, "1e+21"},
        {1e20, "100000000000000000000"},
        {2.5e25, "2.5e+25"},
        {4294967295.0, "4294967295"},
        {NAN, "NaN"},
        {INFINITY, "Infinity"},
        {-INFINITY, "-Infinity"},
        {5e-324, "5e-324"},
        {1.7976931348623157e308, "1.7976931348623157e+308"},
    };
    for (auto [value, text] : cases)
        EXPECT_EQ(rt::numberToString(value), text);
}

TEST(UrlEncoding, FormAndComponent) {
    EXPECT_EQ(rt::urlEncode("a b&c=d/ş*-._~"), "a+b%26c%3Dd%2F%C5%9F*-._%7E");
    EXPECT_EQ(rt::urlDecode("a+b%26c%3dd%2F%C5%9F"), "a b&c=d/ş");
    // Unlike the form encoding, a space becomes %20 and ~ stays, and percentDecode leaves a plus
    // alone.
    EXPECT_EQ(rt::percentEncode("a b+ş!'()~"), "a%20b%2B%C5%9F!'()~");
    EXPECT_EQ(rt::percentDecode("a+b%20"), "a+b ");
    // Malformed escapes stay literal, and nothing is read past the end.
    EXPECT_EQ(rt::urlDecode("%zz%4"), "%zz%4");
    EXPECT_EQ(rt::urlDecode("%"), "%");
    // The percent sign must itself be escaped, or "%41" would come back as "A".
    for (std::string s : {"x=1&y=ğ ü"s, "\x01\xFF\x7F"s, "%41"s})
        EXPECT_EQ(rt::urlDecode(rt::urlEncode(s)), s);
}

TEST(Json, EscapedStringBody) {
    EXPECT_EQ(rt::escapeJson("say \"hi\"\\\n\t\x01 ş"), "say \\\"hi\\\"\\\\\\n\\t\\u0001 ş");
    EXPECT_EQ(rt::escapeJson("a\xC3"), "a\uFFFD");
}

TEST(Numbers, OutsideNumbersClampToTheIntegersRange) {
    const double inf = std::numeric_limits<double>::infinity();
    // Fractions are cut toward zero. The minimum is written as a subtraction because 2147483648
    // does not fit an int literal.
    const std::pair<double, int> ints[] = {
        {12.9, 12},          {-12.9, -12},          {2147483647.0, 2147483647}, {2147483648.0, 2147483647},
        {99999999999, 2147483647}, {-2147483648.0, -2147483647 - 1}, {-3e9, -2147483647 - 1},
        {inf, 2147483647},   {-inf, -2147483647 - 1}, {std::nan(""), 0},
    };
    for (auto [d, expected] : ints)
        EXPECT_EQ(rt::clampToInt(d), expected) << d;
    // The second argument is the result for NaN, in place of the default 0.
    EXPECT_EQ(rt::clampToInt(std::nan(""), -1), -1);
    EXPECT_EQ(rt::clampToInteger<uint32_t>(-5), 0u);
    EXPECT_EQ(rt::clampToInteger<uint32_t>(5e9), 4294967295u);
    EXPECT_EQ(rt::clampToInteger<int64_t>(1e19), std::numeric_limits<int64_t>::max());
    EXPECT_EQ(rt::clampToInteger<int64_t>(-1e19), std::numeric_limits<int64_t>::min());
}

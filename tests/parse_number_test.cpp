#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pirwen/number_text.h"
#include "test_support.h"

namespace {

using pirwen::Extended;
using pirwen::ParseNumber;
using pirwen::test::NotANumberMessage;
using pirwen::test::Exact;
using pirwen::test::Integer;
using pirwen::test::SameBits;
using pirwen::test::SeparatorScope;

struct Accepted {
    Accepted(std::string t, Extended e, char s = '.') : text(std::move(t)), expected(e), separator(s) {}
    // A double, widened exactly.
    Accepted(std::string t, double e, char s = '.') : text(std::move(t)), expected(pirwen::Widen(e)), separator(s) {}
    std::string text;
    Extended expected;  // compared bit for bit: -0 is not +0
    char separator;
};

TEST(ParseNumber, AcceptedTextsGiveTheirExactValue) {
    const std::vector<Accepted> rows = {
        {"12", 12.0},
        {"  12  ", 12.0},
        {"+12", 12.0},
        {"0012", 12.0},
        {"-12", -12.0},
        {"12.", 12.0},
        {".5", 0.5},
        {"-.5", -0.5},
        {".", 0.0},
        {"+.", 0.0},
        {"-.", -0.0},
        {"-0", -0.0},
        {"1e3", 1000.0},
        {"1E3", 1000.0},
        {"1E+3", 1000.0},
        {"1e0003", 1000.0},
        {"1e3 ", 1000.0},
        {"1e", 1.0},
        {"1E+", 1.0},
        {"1e-", 1.0},
        {"1e-3", Exact(0x83126E978D4FDF3B, -73)},  // nearest to 0.001
        {"0.1", Exact(0xCCCCCCCCCCCCCCCD, -67)},
        {"12345.678", Exact(0xC0E6B645A1CAC083, -50)},
        {"1e000000000000000000000003", 1000.0},  // leading exponent zeros are free
        {"1e499", Exact(0xC7C265EA160544AC, 1594)},  // from tools/reference.py
        {"1e-4999", 0.0},
        {"1,5", 1.5, ','},
        {"-2,5E1", -25.0, ','},
        // 19 significant digits are exact; 18446744073709551615 = 2^64 - 1 needs
        // rounding at the 20th digit step.
        {"9999999999999999999", Exact(9999999999999999999u, 0)},
        {"0000000000000000000000001234567890123456789", Integer(1234567890123456789)},
    };
    for (const Accepted& row : rows) {
        SeparatorScope separator(row.separator);
        const Extended value = ParseNumber(row.text);
        EXPECT_TRUE(SameBits(value, row.expected))
            << "'" << row.text << "' gave " << pirwen::test::Describe(value);
    }
}

TEST(ParseNumber, RejectedTextsCarryTheWholeTextInTheMessage) {
    const std::vector<std::pair<std::string, char>> rows = {
        {"", '.'},      {" ", '.'},      {"- 12", '.'},  {"+-12", '.'},    {"12-", '.'},
        {"e3", '.'},    {"E", '.'},      {"+e3", '.'},   {"1 e3", '.'},    {"1e 3", '.'},
        {"1e3x", '.'},  {"1..2", '.'},   {"1.2.3", '.'}, {"1,5", '.'},     {"1,000", '.'},
        {"\t12", '.'},  {"12\n", '.'},   {"INF", '.'},   {"NAN", '.'},     {"0x1A", '.'},
        {"12a", '.'},   {"1.5", ','},    {"1e5000", '.'}, {"1e-5000", '.'}, {"1e50000", '.'},
        {"1.2e4932", '.'}, {"1e4999", '.'}, {"\xC2\xA0" "12", '.'},
        {std::string("1\0" "2", 3), '.'}, {"%s%n%1{}", '.'}, {"\xff\xfe", '.'},
        {"1e+-3", '.'}, {"--1", '.'},
    };
    for (const auto& [text, separator] : rows) {
        SeparatorScope scope(separator);
        try {
            ParseNumber(text);
            ADD_FAILURE() << "accepted '" << text << "'";
        } catch (const pirwen::EConvertError& error) {
            EXPECT_EQ(error.Message(), NotANumberMessage(text));
            EXPECT_STREQ(error.ClassName(), "EConvertError");
        }
    }
}

TEST(ParseNumber, ExtremeExponentsStayWithinTheExtendedRange) {
    const Extended big = ParseNumber("1e4932");  // accepted; only a double store faults
    EXPECT_FALSE(pirwen::IsInfinite(big));
    EXPECT_EQ(pirwen::FormatNumber(big), "1E4932");

    const pirwen::ExtendedBits tiny = pirwen::Decompose(ParseNumber("1e-4940"));
    EXPECT_EQ(tiny.biasedExponent, 0);  // subnormal, not zero
    EXPECT_NE(tiny.significand, 0u);
}

// The digits alone may overflow although the exponent would bring the value
// back into range: that is an error. Just below the overflow it is a number.
TEST(ParseNumber, OverflowOfTheDigitsThemselvesIsAnError) {
    const std::string nines(4000, '9');
    EXPECT_EQ(pirwen::FormatNumber(ParseNumber("0." + nines)), "1");
    EXPECT_EQ(pirwen::FormatNumber(ParseNumber(nines + "e-4000")), "1");
    const std::string digits(5000, '7');
    EXPECT_THROW(ParseNumber("0." + digits), pirwen::EConvertError);
    EXPECT_THROW(ParseNumber(digits + "e-4999"), pirwen::EConvertError);
}

// One followed by 30 zeros is a 31-digit mantissa rounded step by step, and
// not the same as 1E30, which is one scaling by an exact table product. Long
// mantissas of every kind are in tests/vectors/parse.txt.
TEST(ParseNumber, TrailingZerosStayInTheMantissa) {
    EXPECT_TRUE(SameBits(ParseNumber("1" + std::string(30, '0')), Exact(0xC9F2C9CD04674EDE, 36)));
    EXPECT_TRUE(SameBits(ParseNumber("1E30"), Exact(0xC9F2C9CD04674EDF, 36)));
}

}  // namespace

/*
 * Checks the decimal text of extended values against fixed strings: 15 significant digits,
 * trailing zeros dropped, in positional or E notation. Inputs are widened doubles, exact integers
 * scaled by a power of two, or results computed in extended precision, so that a row controls
 * precisely which value is rounded. Separate tests cover the decimal separator, the encodings with
 * the top exponent, and a narrow range of doubles where the first guess at the decimal exponent
 * has to be corrected.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "pirwen/number_text.h"
#include "test_support.h"

namespace {

using pirwen::Extended;
using pirwen::FormatNumber;
using pirwen::Widen;
using pirwen::test::Exact;
using pirwen::test::Integer;
using pirwen::test::SeparatorScope;

// The two constructors let one table mix extended values with plain double literals.
struct Row {
    Row(const char* w, Extended v, const char* t) : why(w), value(v), text(t) {}
    // A double, widened exactly.
    Row(const char* w, double v, const char* t) : why(w), value(Widen(v)), text(t) {}
    const char* why;
    Extended value;
    const char* text;
};

const double kSmallestSubnormal = std::numeric_limits<double>::denorm_min();
const double kLargestDouble = std::numeric_limits<double>::max();

TEST(FormatNumber, WritesFifteenDigitsInTheRightNotation) {
    // Computed in extended precision, not widened from a double. Sqrt 2 is 1.41421356237309505,
    // which gives 1.41421356237310 at 15 digits and loses its last zero in the text.
    const Extended sqrt2 = pirwen::Sqrt(Integer(2));
    const Extended one = Integer(1);
    // Positional notation serves decimal exponents -4 to 14, chosen after rounding:
    // 1999999999999999 / 2 is 999999999999999.5, which carries to 10^15 and becomes 1E15, while
    // 9.999999999999999E-5 carries to 0.0001. Halves go away from zero: 1125899906842625 / 2 is
    // 562949953421312.5 and ends in 313, where ties to even would give 312. Rounding passes
    // through 18 digits first, so a value just under a half can still go up. Zero and NaN lose
    // their sign; infinity keeps it.
    const std::vector<Row> rows = {
        {"+0", 0.0, "0"},
        {"-0", -0.0, "0"},
        {"integer", 15.0, "15"},
        {"trailing zeros of an integer", 100.0, "100"},
        {"double nearest 0.1", 0.1, "0.1"},
        {"0.1 + 0.2 as doubles", 0.1 + 0.2, "0.3"},
        {"negative", -2.5, "-2.5"},
        {"negative fraction", -0.5, "-0.5"},
        {"double nearest 12345.678", 12345.678, "12345.678"},
        {"extended 1/3", pirwen::Div(one, Integer(3)), "0.333333333333333"},
        {"double nearest 2/3", 2.0 / 3.0, "0.666666666666667"},
        {"extended 1/7", pirwen::Div(one, Integer(7)), "0.142857142857143"},
        {"extended sqrt 2", sqrt2, "1.4142135623731"},
        {"extended sqrt 18, not its double", pirwen::Sqrt(Integer(18)), "4.24264068711929"},
        {"extended 1/109, not its double", pirwen::Div(one, Integer(109)), "0.0091743119266055"},
        {"15 integer digits", Integer(123456789012345), "123456789012345"},
        {"largest 15-digit integer", Integer(999999999999999), "999999999999999"},
        {"carry into the next power switches notation", Exact(1999999999999999, -1), "1E15"},
        {"10^14", Integer(100000000000000), "100000000000000"},
        {"16 digits", Integer(1234567890123456), "1.23456789012346E15"},
        {"double nearest 1E15", 1e15, "1E15"},
        {"double nearest 1E16", 1e16, "1E16"},
        {"double nearest 1E21", 1e21, "1E21"},
        {"halfway at the 15th digit rounds up", Exact(1125899906842625, -1), "562949953421313"},
        {"halfway, negative, rounds away from zero", Exact(1125899906842625, -1, true), "-562949953421313"},
        {"just below halfway, 18 digits round to it first", 1.000000000000145, "1.00000000000015"},
        {"double nearest 0.0001", 0.0001, "0.0001"},
        {"double nearest 0.00012345", 0.00012345, "0.00012345"},
        {"double nearest 9.99999999999999E-5", 9.99999999999999E-5, "9.99999999999999E-5"},
        {"rounds up into positional", 9.999999999999999E-5, "0.0001"},
        {"double nearest 0.00001", 0.00001, "1E-5"},
        {"double nearest 0.000012345", 0.000012345, "1.2345E-5"},
        {"double nearest 1E-7", 1e-7, "1E-7"},
        {"double nearest 1.5E-7", 1.5e-7, "1.5E-7"},
        {"negative, tiny", -1.23456789012345E-300, "-1.23456789012345E-300"},
        {"estimate one too high", 9.95E-265, "9.95E-265"},
        {"2^-877: estimate one too high", 0x1p-877, "9.9241610332961E-265"},
        {"2^-681: estimate one too high", 0x1p-681, "9.96719495109757E-206"},
        {"smallest subnormal double", kSmallestSubnormal, "4.94065645841247E-324"},
        {"largest double", kLargestDouble, "1.79769313486232E308"},
        {"extended square of 1E200", pirwen::Mul(Widen(1e200), Widen(1e200)), "1E400"},
        {"extended square of 1E300", pirwen::Mul(Widen(1e300), Widen(1e300)), "1E600"},
        {"extended square of 2^-1074", pirwen::Mul(Widen(kSmallestSubnormal), Widen(kSmallestSubnormal)),
         "2.44100862400528E-647"},
        {"extended reciprocal of 2^-1074", pirwen::Div(one, Widen(kSmallestSubnormal)), "2.02402253307311E323"},
        {"largest extended", pirwen::test::kLargestExtended, "1.18973149535723E4932"},
        {"smallest normal extended", pirwen::test::kSmallestNormalExtended, "3.36210314311209E-4932"},
        {"extended subnormal counts as zero", pirwen::test::kSmallestSubnormalExtended, "0"},
        {"+infinity", pirwen::kExtendedInfinity, "INF"},
        {"-infinity", pirwen::Neg(pirwen::kExtendedInfinity), "-INF"},
        {"NaN has no sign", pirwen::Neg(pirwen::test::kQuietNaN), "NAN"},
    };
    // Rows are independent, so a failure reports its reason and the rest still run.
    for (const Row& row : rows) EXPECT_EQ(FormatNumber(row.value), row.text) << row.why;
}

TEST(FormatNumber, WritesTheCurrentSeparator) {
    // The other tests expect a point, so the comma must not outlast this test.
    SeparatorScope comma(',');
    EXPECT_EQ(FormatNumber(Widen(0.1)), "0,1");
    EXPECT_EQ(FormatNumber(Widen(-2.5)), "-2,5");
    EXPECT_EQ(FormatNumber(Integer(1234567890123456)), "1,23456789012346E15");
    EXPECT_EQ(FormatNumber(Widen(0.00012345)), "0,00012345");
    // Without a fraction no separator is written, in either notation.
    EXPECT_EQ(FormatNumber(Integer(15)), "15");
    EXPECT_EQ(FormatNumber(Widen(1e15)), "1E15");
}

// Infinity's encoding also covers the pseudo-infinity with the integer bit
// clear; every other pattern with the top exponent is a NaN.
TEST(FormatNumber, ClassifiesTopExponentEncodings) {
    using pirwen::Compose;
    EXPECT_EQ(FormatNumber(Compose({0x0000000000000001u, 32767, true})), "-INF");
    // With the top exponent, the integer bit standing alone is infinity.
    EXPECT_EQ(FormatNumber(Compose({0x8000000000000000u, 32767, false})), "INF");
    // Bit 62 makes the fraction nonzero, which turns the same exponent into a NaN.
    EXPECT_EQ(FormatNumber(Compose({0xC000000000000000u, 32767, false})), "NAN");
}

// The first estimate of the decimal exponent is one too high for doubles
// from 2^-877 up to 10^-264: each still gives its exact text (the rows are
// tools/reference.py's), and none of the range a text with a leading zero
// or another exponent.
TEST(FormatNumber, RetriesWhenTheEstimateIsTooHigh) {
    // Given as bits so that neighbouring doubles can be named exactly. The top bits 0x092 are the
    // biased exponent 146, and 146 - 1023 = -877. The last two rows lie four doubles apart on
    // either side of 9.999999999999995E-265, where rounding to 15 digits starts to carry into
    // 1E-264.
    const struct {
        std::uint64_t bits;
        const char* text;
    } rows[] = {
        {0x0920000000000000u, "9.9241610332961E-265"},   // 2^-877
        {0x0920000000000001u, "9.9241610332961E-265"},   // the next double
        {0x0920040000000000u, "9.93385259680517E-265"},  // 2^-877 * (1 + 1/1024)
        {0x09200C0000000000u, "9.95323572382333E-265"},  // 2^-877 * (1 + 3/1024)
        {0x0920180000000000u, "9.98231041435056E-265"},  // 2^-877 * (1 + 6/1024)
        {0x09201F4D0FF1038Bu, "9.99999999999999E-265"},
        {0x09201F4D0FF1038Fu, "1E-264"},                  // the double below 10^-264
    };
    for (const auto& row : rows) {
        double x;  // by memcpy: not every C++20 library has std::bit_cast
        std::memcpy(&x, &row.bits, sizeof x);
        EXPECT_EQ(FormatNumber(Widen(x)), row.text);
    }
    // Steps by a ten-thousandth from 2^-877, about 9.924E-265, which takes some 77 values through
    // the range between the fixed rows.
    for (double x = 0x1p-877; x < 1e-264; x *= 1.0001) {
        const std::string text = FormatNumber(Widen(x));
        // 1E-264 is allowed because a value just under the upper end may round up to it. The
        // assertions end the test at the first bad text, so that one fault isn't reported for each
        // step.
        ASSERT_TRUE(text.ends_with("E-265") || text == "1E-264") << text;
        // With the exponent one too high, the first digit would come out as 0, as in 0.99E-264 for
        // 9.9E-265.
        ASSERT_NE(text[0], '0') << text;
    }
}

}  // namespace

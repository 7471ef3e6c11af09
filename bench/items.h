// The display texts that the conversion benchmarks read and write, by kind,
// with the value each must read as and the text each value must be written
// as. Values are given by their bits (tools/reference.py hex TEXT computes
// them with exact fractions), so that every path and the C library start
// from the same numbers.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace bench {

// significand * 2^exponent, negated when negative: an extended value.
struct Value {
    std::uint64_t significand;
    int exponent;
    bool negative;

    // A double, exactly.
    Value(double d) {  // NOLINT: implicit, for the tables
        std::uint64_t bits;
        std::memcpy(&bits, &d, sizeof bits);
        negative = (bits >> 63) != 0;
        const int e = static_cast<int>(bits >> 52 & 0x7FF);
        const std::uint64_t fraction = bits & 0xFFFFFFFFFFFFFu;
        significand = e == 0 ? fraction : fraction | std::uint64_t{1} << 52;
        exponent = (e == 0 ? 1 : e) - 1075;
    }
    constexpr Value(std::uint64_t s, int e, bool n) : significand(s), exponent(e), negative(n) {}
};

constexpr Value Bits(std::uint64_t significand, int exponent, bool negative = false) {
    return Value(significand, exponent, negative);
}

// The value as the C library's long double: exact where that has at least
// 64 significand bits (the x87 format, IEEE quad).
inline long double ToLongDouble(Value v) {
    const long double x = std::ldexp(static_cast<long double>(v.significand), v.exponent);
    return v.negative ? -x : x;
}

struct Item {
    const char* text;   // a display text
    Value value;        // what ParseNumber must give for it
    const char* shown;  // what FormatNumber must write for that value
};

struct Group {
    const char* name;
    std::vector<Item> items;
};

// The kinds of display text. The last two groups are values only: texts are
// given for reference, but only FormatNumber runs on them.
const std::vector<Group> kReadGroups = {
    {"short_integers",
     {{"12", Bits(0xC000000000000000, -60), "12"},
      {"7", Bits(0xE000000000000000, -61), "7"},
      {"65536", Bits(0x8000000000000000, -47), "65536"},
      {"100", Bits(0xC800000000000000, -57), "100"},
      {"42", Bits(0xA800000000000000, -58), "42"},
      {"3", Bits(0xC000000000000000, -62), "3"},
      {"2024", Bits(0xFD00000000000000, -53), "2024"},
      {"99", Bits(0xC600000000000000, -57), "99"}}},
    {"15_digit_results",
     {{"0.333333333333333", Bits(0xAAAAAAAAAAAA7AA1, -65), "0.333333333333333"},
      {"3.14159265358979", Bits(0xC90FDAA2216887DE, -62), "3.14159265358979"},
      {"1.4142135623731", Bits(0xB504F333F9DF16E7, -63), "1.4142135623731"},
      {"0.142857142857143", Bits(0x924924924924BB76, -66), "0.142857142857143"},
      {"123456.789012345", Bits(0xF12064FE5B44F528, -47), "123456.789012345"},
      {"2.71828182845905", Bits(0xADF85458A2BBA070, -62), "2.71828182845905"},
      {"-0.666666666666667", Bits(0xAAAAAAAAAAAAC2B0, -64, true), "-0.666666666666667"}}},
    {"scientific",
     {{"1.5E-7", Bits(0xA10FAFA06C1BB20D, -86), "1.5E-7"},
      {"6.02214076E23", Bits(0xFF0C2E52BE28B98C, 15), "6.02214076E23"},
      {"1.23456789012345E-300", Bits(0xD3A7F0E0F446F9F3, -1060), "1.23456789012345E-300"},
      {"9.95E-265", Bits(0x805550EF88B5F4AD, -940), "9.95E-265"},
      {"1E21", Bits(0xD8D726B7177A8000, 6), "1E21"},
      {"-9.87654321E-8", Bits(0xD418DED99F04E0F6, -87, true), "-9.87654321E-8"},
      {"1.79769313486232E308", Bits(0x8000000000005204, 961), "1.79769313486232E308"},
      {"4.94065645841247E-324", Bits(0x800000000000213D, -1137), "4.94065645841247E-324"}}},
    {"20_plus_digits",
     {{"12345678901234567890123", Bits(0xA750AD939D9C5091, 10), "1.23456789012346E22"},
      {"3.14159265358979323846264338", Bits(0xC90FDAA22168C235, -62), "3.14159265358979"},
      {"0.1234567890123456789012345", Bits(0xFCD6E9BA37B2F8E1, -67), "0.123456789012346"},
      {"98765432109876543210", Bits(0xAB54A9A71CA4CFDD, 3), "9.87654321098765E19"},
      {"-2.718281828459045235360287471352", Bits(0xADF85458A2BB4A9B, -62, true), "-2.71828182845905"}}},
    {"beyond_double_range",
     {{"1E4000", Bits(0xD1BA8323FE558C62, 13224), "1E4000"},
      {"1.5E-1000", Bits(0xC9CFDA4CFCED1E9B, -3385), "1.5E-1000"},
      {"2.44100862400528E-647", Bits(0xFFFFFFFFFFFFEEB2, -2212), "2.44100862400528E-647"},
      {"1E600", Bits(0x8EB39714297EFB27, 1930), "1E600"},
      {"-3.7E-4500", Bits(0x942B3926E05A2D09, -15010, true), "-3.7E-4500"},
      {"1.18973149535723E4932", Bits(0xFFFFFFFFFFFF9518, 16320), "1.18973149535723E4932"},
      {"2.02402253307311E323", Bits(0x80000000000043EF, 1011), "2.02402253307311E323"}}},
};

const std::vector<Group> kValueOnlyGroups = {
    // Results of the unary keys, all 64 significand bits in use.
    {"extended_results",
     {{"1/3", Bits(0xAAAAAAAAAAAAAAAB, -65), "0.333333333333333"},
      {"sqrt 2", Bits(0xB504F333F9DE6484, -63), "1.4142135623731"},
      {"10/7", Bits(0xB6DB6DB6DB6DB6DB, -63), "1.42857142857143"}}},
    // What "=" shows: a double register widened.
    {"double_registers",
     {{"0.1", 0.1, "0.1"},
      {"0.1 + 0.2", 0.1 + 0.2, "0.3"},
      {"2/3", 2.0 / 3.0, "0.666666666666667"},
      {"largest double", 0x1.fffffffffffffp1023, "1.79769313486232E308"},
      {"2^-1074", 0x1p-1074, "4.94065645841247E-324"},
      {"1.000000000000145", 1.000000000000145, "1.00000000000015"},
      {"12345.678", 12345.678, "12345.678"}}},
};

// "=" with "+" pending on short numbers: 12 + each text.
const Item kEqualsItems[] = {
    {"3", Bits(0xC000000000000000, -62), "15"},
    {"7", Bits(0xE000000000000000, -61), "19"},
    {"42", Bits(0xA800000000000000, -58), "54"},
    {"100", Bits(0xC800000000000000, -57), "112"},
};

// The square-root key on the texts of the "=" items: what it shows.
const Item kSquareRootItems[] = {
    {"3", Bits(0xC000000000000000, -62), "1.73205080756888"},
    {"7", Bits(0xE000000000000000, -61), "2.64575131106459"},
    {"42", Bits(0xA800000000000000, -58), "6.48074069840786"},
    {"100", Bits(0xC800000000000000, -57), "10"},
};

}  // namespace bench

// Extended value to display text, in stages: the special values, eighteen
// decimal digits, rounding to fifteen, and the layout.
#include <cassert>
#include <cstdint>
#include <cstring>
#include <utility>

#include "pirwen/number_text.h"
#include "pow10.h"

namespace pirwen {
inline namespace PIRWEN_PATH {
namespace {

constexpr std::uint64_t kTen15 = 1'000'000'000'000'000ULL;
constexpr std::uint64_t kTen17 = 100'000'000'000'000'000ULL;
constexpr std::uint64_t kTen18 = 1'000'000'000'000'000'000ULL;

// A finite nonzero value as 0.d1d2... * 10^decimalExponent.
struct DecimalDigits {
    int decimalExponent;
    bool isNegative;
    std::uint64_t digits;  // d1d2...dn as an integer: 1 to 15 digits, no trailing zero
    int count;             // n
};

// floor(log10(2^e)) + 1, or one less or more than that: 19728 / 65536 =
// 0.301025390625 lies just below log10 2, so for e >= 0 the estimate is
// exact or one too low and for e < 0 it may also be one too high.
// Requires |e| <= 16446, where the product fits 32 bits.
int EstimateDecimalExponent(int e) noexcept {
    assert(e >= -16446 && e <= 16446);
    return ((e * 19728) >> 16) + 1;  // arithmetic shift: rounds toward -infinity
}

// S / 10 rounded to nearest with ties to even. For 10^18 <= S < 1.15 * 10^19
// this equals rounding S / 10 to a 64-bit significand and then to an integer:
// the quotient is below 2^60, so its significand keeps at least 4 fraction
// bits, which represent .5 exactly and never round .4 up or .6 down across it.
std::uint64_t DivideByTenTiesToEven(std::uint64_t s) noexcept {
    std::uint64_t q = s / 10;
    const std::uint64_t r = s % 10;
    if (r > 5 || (r == 5 && (q & 1) != 0)) ++q;
    return q;
}

// Removes the trailing zeros of d (nonzero, at most 15 digits) and returns
// how many there were: at most 14, taken as 8, 4, 2 and 1.
int StripTrailingZeros(std::uint64_t& d) noexcept {
    int removed = 0;
    for (const auto& [power, count] : {std::pair{100'000'000ULL, 8}, {10'000ULL, 4}, {100ULL, 2}, {10ULL, 1}})
        if (d % power == 0) {
            d /= power;
            removed += count;
        }
    return removed;
}

// Eighteen digits S with 10^17 <= S < 10^18 and a decimal exponent E such
// that |value| is about 0.S * 10^E:
//   1. estimate E from the binary exponent;
//   2. S := |value| * 10^(18 - E), rounded to an integer, ties to even;
//   3. S >= 10^18: S := S / 10 (ties to even), E := E + 1;
//   4. S < 10^17: E := E - 1 and back to 2.
// Then fifteen digits: the 16th digit alone decides, halves rounding up.
DecimalDigits ToDecimal(Extended magnitude, int binaryExponent, bool negative) noexcept {
    int e10 = EstimateDecimalExponent(binaryExponent);
    std::uint64_t s;
    for (;;) {
        s = RoundToUInt64(pow10::Scale(magnitude, 18 - e10));
        if (s >= kTen18) {
            s = DivideByTenTiesToEven(s);
            ++e10;
        }
        if (s >= kTen17) break;
        --e10;
    }
    assert(s < kTen18);

    std::uint64_t digits = s / 1000;  // d1 .. d15
    int count = 15;
    if ((s / 100) % 10 >= 5 && ++digits == kTen15) {  // d16 rounds up and carries past d1
        digits = 1;
        count = 1;
        ++e10;
    }
    count -= StripTrailingZeros(digits);
    return {e10, negative, digits, count};
}

// Writes the n digits of d (n <= 15) into out[0 .. n), two at a time from a
// table. Above eight digits the low eight and the rest are written as two
// independent 32-bit runs, which halves the chain of divisions.
void WriteDigits(std::uint64_t d, int n, char* out) noexcept {
    static constexpr char kPairs[] =
        "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
        "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
        "8081828384858687888990919293949596979899";
    auto write = [](std::uint32_t v, int count, char* to) {
        while (count >= 2) {
            count -= 2;
            std::memcpy(to + count, kPairs + 2 * (v % 100), 2);
            v /= 100;
        }
        if (count == 1) to[0] = static_cast<char>('0' + v);
    };
    if (n > 8) {
        write(static_cast<std::uint32_t>(d % 100'000'000), 8, out + n - 8);
        write(static_cast<std::uint32_t>(d / 100'000'000), n - 8, out);
    } else {
        write(static_cast<std::uint32_t>(d), n, out);
    }
}

// Positional from 0.0001 (E = -3) up to 15 integer digits (E = 15),
// scientific outside; E is compared after the rounding to 15 digits.
std::string Layout(const DecimalDigits& number, char separator) {
    char digits[15];
    const int n = number.count;
    const int e = number.decimalExponent;
    WriteDigits(number.digits, n, digits);

    char buffer[64];
    char* p = buffer;
    if (number.isNegative) *p++ = '-';
    auto put = [&p](const char* from, int count) {
        for (int i = 0; i < count; ++i) *p++ = from[i];
    };
    auto zeros = [&p](int count) {
        for (int i = 0; i < count; ++i) *p++ = '0';
    };
    if (e > 15 || e < -3) {
        *p++ = digits[0];
        if (n > 1) {
            *p++ = separator;
            put(digits + 1, n - 1);
        }
        *p++ = 'E';
        int exponent = e - 1;
        if (exponent < 0) {
            *p++ = '-';
            exponent = -exponent;
        }
        char exponentDigits[5];
        int width = 0;
        do {
            exponentDigits[width++] = static_cast<char>('0' + exponent % 10);
            exponent /= 10;
        } while (exponent != 0);
        while (width > 0) *p++ = exponentDigits[--width];
    } else if (e >= 1) {
        put(digits, n < e ? n : e);
        if (n < e) zeros(e - n);
        if (n > e) {
            *p++ = separator;
            put(digits + e, n - e);
        }
    } else {
        *p++ = '0';
        *p++ = separator;
        zeros(-e);
        put(digits, n);
    }
    return std::string(buffer, static_cast<std::size_t>(p - buffer));
}

}  // namespace

std::string FormatNumber(Extended value) {
    const char separator = DecimalSeparator();
    const ExtendedBits bits = Decompose(value);
    // 1. Special values by the biased exponent.
    if (bits.biasedExponent == 0) return "0";  // zero of either sign; subnormals too
    if (bits.biasedExponent == kExtendedMaxExponent) {
        const bool integerBit = (bits.significand >> 63) != 0;
        const bool fractionZero = (bits.significand << 1) == 0;
        if (fractionZero || !integerBit) return bits.negative ? "-INF" : "INF";
        return "NAN";
    }
    // An unnormal (integer bit clear) is an invalid operand to the arithmetic,
    // which would make a NaN of it in step 2. Arithmetic never produces one.
    if ((bits.significand >> 63) == 0) return "NAN";

    const int binaryExponent = bits.biasedExponent - kExtendedBias;
    return Layout(ToDecimal(Abs(value), binaryExponent, bits.negative), separator);
}

}  // namespace PIRWEN_PATH
}  // namespace pirwen

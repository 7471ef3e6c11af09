// The x87 unit as the arithmetic of a second core, for the benchmarks only:
// the core's sources compiled again with this header ahead of the core's own
// extended_layer.h on the include path, and PIRWEN_PATH=x87. The benchmark
// runs it under the calculator's control word 0x037F (64-bit significand,
// nearest with ties to even, all exceptions masked), which it loads itself.
// It gives the names that core/include/pirwen/extended_layer.h lists.
#pragma once

#include <cstdint>
#include <cstring>
#include <limits>

#include "pirwen/extended_bits.h"
#include "pirwen/extended_path.h"

namespace pirwen {
inline namespace PIRWEN_PATH {

using Extended = long double;
static_assert(std::numeric_limits<Extended>::digits == 64,
              "Extended must be the x87 80-bit format with a 64-bit significand");

// An extended constant, from its bits: the x87 format's 10 bytes (the
// significand, then the sign and exponent) and the padding of long double.
struct ExtendedImage {
    std::uint64_t significand;
    std::uint16_t signExponent;
    std::uint16_t padding[(sizeof(long double) - 10) / 2];
};
static_assert(sizeof(ExtendedImage) == sizeof(long double));
#define PIRWEN_EXTENDED_CONSTANT(signExponent, significand) \
    (__builtin_bit_cast(long double, ::pirwen::PIRWEN_PATH::ExtendedImage{(significand), (signExponent), {}}))

// --- Operations, each rounded once to a 64-bit significand -----------------

inline Extended Add(Extended a, Extended b) noexcept { return a + b; }
inline Extended Sub(Extended a, Extended b) noexcept { return a - b; }
inline Extended Mul(Extended a, Extended b) noexcept { return a * b; }
inline Extended Div(Extended a, Extended b) noexcept { return a / b; }
struct Divisor {
    Extended value;
};
constexpr Divisor MakeDivisor(Extended d) noexcept { return {d}; }
inline Extended Div(Extended a, const Divisor& b) noexcept { return a / b.value; }
inline Extended Neg(Extended a) noexcept { return -a; }
inline Extended Abs(Extended a) noexcept { return __builtin_fabsl(a); }
inline Extended Sqrt(Extended a) noexcept { return __builtin_sqrtl(a); }

// Ordered comparisons: false whenever either operand is a NaN.
inline bool Less(Extended a, Extended b) noexcept { return a < b; }
inline bool Equal(Extended a, Extended b) noexcept { return a == b; }

// Exact: every double is an extended value.
inline Extended Widen(double d) noexcept { return static_cast<Extended>(d); }
inline Extended FromUInt64(std::uint64_t v) noexcept { return static_cast<Extended>(v); }
inline Extended MulTenAdd(Extended m, int digit) noexcept { return m * 10 + static_cast<Extended>(digit); }

inline bool IsInfinite(Extended a) noexcept { return __builtin_isinf(a); }

// Rounds x to a double, nearest with ties to even, with gradual underflow:
// fstp m64, one rounding, subnormals included.
inline double RoundToDouble(Extended x) noexcept { return static_cast<double>(x); }

inline ExtendedBits Decompose(Extended x) noexcept {
    unsigned char raw[sizeof(Extended)];
    std::memcpy(raw, &x, sizeof raw);
    ExtendedBits bits;
    std::uint16_t signExp;
    std::memcpy(&bits.significand, raw, 8);
    std::memcpy(&signExp, raw + 8, 2);
    bits.biasedExponent = signExp & kExtendedMaxExponent;
    bits.negative = (signExp & 0x8000) != 0;
    return bits;
}

inline Extended Compose(ExtendedBits bits) noexcept {
    unsigned char raw[sizeof(Extended)] = {};
    const std::uint16_t signExp =
        static_cast<std::uint16_t>((bits.biasedExponent & kExtendedMaxExponent) | (bits.negative ? 0x8000 : 0));
    std::memcpy(raw, &bits.significand, 8);
    std::memcpy(raw + 8, &signExp, 2);
    Extended x;
    std::memcpy(&x, raw, sizeof raw);
    return x;
}

// Rounds 0 <= x < 2^64 to an integer, nearest with ties to even. Below 2^63
// the x87 integer store does it under the calculator's rounding mode; the one
// value there that rounds to 2^63 (2^63 - 1/2, a tie) stores the "integer
// indefinite" 0x8000000000000000, which is 2^63 read as unsigned. From 2^63
// on every extended value is an integer with exponent 63, its significand.
inline std::uint64_t RoundToUInt64(Extended x) noexcept {
    if (x >= 0x1p63L) return Decompose(x).significand;
    std::int64_t rounded;
    __asm__("fistpll %0" : "=m"(rounded) : "t"(x) : "st");
    return static_cast<std::uint64_t>(rounded);
}

}  // namespace PIRWEN_PATH
}  // namespace pirwen

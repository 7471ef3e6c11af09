// The x87 unit as the arithmetic of a second core, for the benchmarks only:
// the core's sources compiled again with this header ahead of the core's own
// extended_layer.h on the include path, and PIRWEN_PATH=x87. The benchmark
// runs it under the calculator's control word 0x037F (64-bit significand,
// nearest with ties to even, all exceptions masked), which it loads itself.
// It gives the names that core/include/pirwen/extended_layer.h lists.
#pragma once

#include <cstdint>
#include <limits>

#include "pirwen/extended_bits.h"
#include "pirwen/extended_path.h"
#include "x87_unit.h"

namespace pirwen {
inline namespace PIRWEN_PATH {

using Extended = long double;
static_assert(std::numeric_limits<Extended>::digits == 64,
              "Extended must be the x87 80-bit format with a 64-bit significand");

// An extended constant, from its bits.
#define PIRWEN_EXTENDED_CONSTANT(signExponent, significand) \
    (::pirwen::test::unit::Load(::pirwen::soft::Float80{(significand), (signExponent)}))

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
inline Extended Sqrt(Extended a) noexcept { return test::unit::Root(a); }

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
    const soft::Float80 bits = test::unit::Store(x);
    return {bits.significand, static_cast<std::uint16_t>(bits.signExponent & kExtendedMaxExponent),
            (bits.signExponent & 0x8000) != 0};
}

inline Extended Compose(ExtendedBits bits) noexcept {
    return test::unit::Load(
        {bits.significand, static_cast<std::uint16_t>((bits.biasedExponent & kExtendedMaxExponent) | (bits.negative ? 0x8000 : 0))});
}

// Rounds 0 <= x < 2^64 to an integer, nearest with ties to even.
inline std::uint64_t RoundToUInt64(Extended x) noexcept { return test::unit::RoundToUInt64(x); }

}  // namespace PIRWEN_PATH
}  // namespace pirwen

// Extended as the integer arithmetic of soft_extended.h. Every layer gives
// the core these names, in pirwen's inline namespace PIRWEN_PATH:
//   Extended, and PIRWEN_EXTENDED_CONSTANT(signExponent, significand);
//   Add, Sub, Mul, Div, Neg, Abs, Sqrt, each rounded once;
//   Divisor, MakeDivisor and Div by a Divisor;
//   Less and Equal; IsInfinite;
//   Widen (from a double), FromUInt64, MulTenAdd;
//   RoundToDouble, RoundToUInt64; Decompose and Compose (ExtendedBits).
// The x87 reference of the benchmarks (bench/x87/pirwen/extended_layer.h)
// gives the same names over the unit, and builds each constant from the
// same bits. Included by pirwen/extended.h.
#pragma once

#include <cstdint>

#include "pirwen/extended_bits.h"
#include "pirwen/extended_path.h"
#include "pirwen/soft_extended.h"

namespace pirwen {
inline namespace PIRWEN_PATH {

using Extended = soft::Float80;

#define PIRWEN_EXTENDED_CONSTANT(signExponent, significand) (::pirwen::soft::Float80{(significand), (signExponent)})

inline Extended Add(Extended a, Extended b) noexcept { return soft::Add(a, b); }
inline Extended Sub(Extended a, Extended b) noexcept { return soft::Sub(a, b); }
inline Extended Mul(Extended a, Extended b) noexcept { return soft::Mul(a, b); }
inline Extended Div(Extended a, Extended b) noexcept { return soft::Div(a, b); }
// A divisor used many times, with what makes dividing by it cheaper.
using Divisor = soft::Divisor;
constexpr Divisor MakeDivisor(Extended d) noexcept { return soft::MakeDivisor(d); }
inline Extended Div(Extended a, const Divisor& b) noexcept { return soft::Div(a, b); }
inline Extended Neg(Extended a) noexcept { return soft::Neg(a); }
inline Extended Abs(Extended a) noexcept { return soft::Abs(a); }
inline Extended Sqrt(Extended a) noexcept { return soft::Sqrt(a); }

// Ordered comparisons: false whenever either operand is a NaN.
inline bool Less(Extended a, Extended b) noexcept { return soft::Compare(a, b) == soft::Ordering::kLess; }
inline bool Equal(Extended a, Extended b) noexcept { return soft::Compare(a, b) == soft::Ordering::kEqual; }

// Exact: every double is an extended value.
inline Extended Widen(double d) noexcept { return soft::FromDouble(d); }
inline Extended FromUInt64(std::uint64_t v) noexcept { return soft::FromUInt64(v); }
// m * 10 + digit (a digit's value, 0 .. 9), as Add(Mul(m, 10),
// FromUInt64(digit)): rounded twice, as those are.
inline Extended MulTenAdd(Extended m, int digit) noexcept { return soft::MulTenAdd(m, static_cast<unsigned>(digit)); }

inline bool IsInfinite(Extended a) noexcept {
    return (a.signExponent & kExtendedMaxExponent) == kExtendedMaxExponent && a.significand == 0x8000000000000000u;
}

// Rounds x to a double, nearest with ties to even, with gradual underflow.
inline double RoundToDouble(Extended x) noexcept { return soft::ToDouble(x); }

inline ExtendedBits Decompose(Extended x) noexcept {
    return {x.significand, static_cast<std::uint16_t>(x.signExponent & kExtendedMaxExponent),
            (x.signExponent & soft::kSignBit) != 0};
}

inline Extended Compose(ExtendedBits bits) noexcept {
    return {bits.significand,
            static_cast<std::uint16_t>((bits.biasedExponent & kExtendedMaxExponent) | (bits.negative ? soft::kSignBit : 0))};
}

// Rounds 0 <= x < 2^64 to an integer, nearest with ties to even.
inline std::uint64_t RoundToUInt64(Extended x) noexcept { return soft::RoundToUInt64(x); }

}  // namespace PIRWEN_PATH
}  // namespace pirwen

// The x87 80-bit extended format carried out in integer arithmetic: the
// product's one arithmetic, on every processor and compiler. Each
// operation computes what the x87 unit computes under control word 0x037F:
// 64-bit significand, nearest with ties to even, gradual underflow, every
// exception masked (so an invalid operation gives the "real indefinite").
//
// The layer, one concern a file:
//   soft/float80.h          the encoding, its zeros, infinities and indefinite
//   soft/uint128.h          128-bit primitives: product, shifts, divisions, root
//   soft/round_pack.h       rounding into each target format
//   soft/fast_paths.h       the inline common cases of the operations
//   src/soft/special_values.h   the x87 rules for NaNs and unsupported encodings
//   src/soft/operations.cpp     the general operations and the comparison
//   src/soft/conversions.cpp    to and from doubles and integers
//   src/soft/uint128.cpp        the 128-by-64-bit division and the root
//
// Rounding: every extended result is rounded by RoundPack, or by its inline
// form RoundPackNormal where the result is known to be normal. Add, Sub and
// Mul round in AddFast and MulFast (RoundPackNormal) or in the general paths
// (RoundPack); Div by a Divisor rounds in DivFast or falls back to Div, which
// rounds in RoundPack, as Sqrt does; MulTenAdd rounds twice in MulTenAddFast,
// or as Add(Mul(m, 10), digit). ToDouble rounds in RoundPackDouble and
// RoundToUInt64 in RoundPackUInt64. Ties are decided in RoundsUp alone.
#pragma once

#include <bit>
#include <cstdint>

#include "pirwen/extended_bits.h"
#include "pirwen/soft/fast_paths.h"
#include "pirwen/soft/float80.h"
#include "pirwen/soft/uint128.h"

namespace pirwen::soft {

namespace detail {
Float80 AddGeneral(Float80 a, Float80 b, bool subtract) noexcept;
Float80 MulGeneral(Float80 a, Float80 b) noexcept;
}  // namespace detail

inline Float80 Add(Float80 a, Float80 b) noexcept {
    Float80 r;
    return detail::AddFast(a, b, false, r) ? r : detail::AddGeneral(a, b, false);
}
inline Float80 Sub(Float80 a, Float80 b) noexcept {
    Float80 r;
    return detail::AddFast(a, b, true, r) ? r : detail::AddGeneral(a, b, true);
}
inline Float80 Mul(Float80 a, Float80 b) noexcept {
    Float80 r;
    return detail::MulFast(a, b, r) ? r : detail::MulGeneral(a, b);
}
Float80 Div(Float80 a, Float80 b) noexcept;

// A divisor with its reciprocal, for dividing by the same value many times
// (the powers of ten): the same quotient as Div, without a division.
constexpr Divisor MakeDivisor(Float80 d) noexcept {
    return {d, (d.significand >> 63) != 0 ? detail::Reciprocal(d.significand) : 0};
}
inline Float80 Div(Float80 a, const Divisor& b) noexcept {
    Float80 r;
    return detail::DivFast(a, b.value, b.reciprocal, r) ? r : Div(a, b.value);
}

Float80 Sqrt(Float80 a) noexcept;
constexpr Float80 Neg(Float80 a) noexcept { return {a.significand, static_cast<std::uint16_t>(a.signExponent ^ kSignBit)}; }
constexpr Float80 Abs(Float80 a) noexcept { return {a.significand, static_cast<std::uint16_t>(a.signExponent & kExtendedMaxExponent)}; }

// Comparison as FUCOM does it: a NaN or an unsupported encoding is unordered.
Ordering Compare(Float80 a, Float80 b) noexcept;

// Exact, but that a signaling NaN is quieted.
Float80 FromDouble(double d) noexcept;
constexpr Float80 FromUInt64(std::uint64_t v) noexcept {
    if (v == 0) return {0, 0};
    const int shift = std::countl_zero(v);
    return {v << shift, static_cast<std::uint16_t>(kExtendedBias + 63 - shift)};
}

// Add(Mul(m, 10), FromUInt64(digit)) for 0 <= digit <= 9, with its two
// roundings: the step of reading each digit past the 19th.
inline Float80 MulTenAdd(Float80 m, unsigned digit) noexcept {
    Float80 r;
    if (detail::MulTenAddFast(m, digit, r)) return r;
    return Add(Mul(m, {0xA000000000000000u, 0x4002}), FromUInt64(digit));
}

// To a double, nearest with ties to even, with gradual underflow; too large
// a magnitude gives an infinity.
double ToDouble(Float80 x) noexcept;
// Nearest integer, ties to even, for 0 <= x < 2^64.
std::uint64_t RoundToUInt64(Float80 x) noexcept;

}  // namespace pirwen::soft

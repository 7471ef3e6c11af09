// The 80-bit encoding and the values every layer file builds: an explicit
// 64-bit significand, and the sign with the 15-bit biased exponent.
#pragma once

#include <cstdint>

#include "pirwen/extended_bits.h"

// In a namespace of its own, so that argument lookup does not find the
// operations of pirwen::soft beside the layer's own of the same names.
namespace pirwen::soft_encoding {
struct Float80 {
    std::uint64_t significand;
    std::uint16_t signExponent;

    friend constexpr bool operator==(Float80, Float80) = default;  // the same bits
};

// A divisor with the reciprocal of its significand (soft::MakeDivisor).
struct Divisor {
    Float80 value;
    std::uint64_t reciprocal;  // 0 when value is not normal
};
}  // namespace pirwen::soft_encoding

namespace pirwen::soft {

using soft_encoding::Divisor;
using soft_encoding::Float80;

inline constexpr std::uint16_t kSignBit = 0x8000;
// Sign set, exponent all ones, significand C000000000000000.
inline constexpr Float80 kIndefinite{0xC000000000000000u, 0xFFFF};

// The outcome of a comparison.
enum class Ordering { kLess, kEqual, kGreater, kUnordered };

namespace detail {

inline constexpr std::uint64_t kIntegerBit = 0x8000000000000000u;

constexpr int BiasedExponent(Float80 x) noexcept { return x.signExponent & kExtendedMaxExponent; }
constexpr bool IsNegative(Float80 x) noexcept { return (x.signExponent & kSignBit) != 0; }
constexpr std::uint16_t SignWord(bool negative) noexcept { return negative ? kSignBit : 0; }
constexpr Float80 Zero(bool negative) noexcept { return {0, SignWord(negative)}; }
constexpr Float80 Infinity(bool negative) noexcept {
    return {kIntegerBit, static_cast<std::uint16_t>(kExtendedMaxExponent | SignWord(negative))};
}

}  // namespace detail
}  // namespace pirwen::soft

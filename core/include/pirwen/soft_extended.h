// The x87 80-bit extended format carried out in integer arithmetic, for
// processors and compilers whose long double is another format. Each
// operation computes what the x87 unit computes under control word 0x037F:
// 64-bit significand, nearest with ties to even, gradual underflow, every
// exception masked (so an invalid operation gives the "real indefinite").
#pragma once

#include <cstdint>

// The 80-bit encoding: an explicit 64-bit significand, and the sign with the
// 15-bit biased exponent. In a namespace of its own, so that argument lookup
// does not find the operations below beside the layer's own of the same names.
namespace pirwen::soft_encoding {
struct Float80 {
    std::uint64_t significand;
    std::uint16_t signExponent;

    friend constexpr bool operator==(Float80, Float80) = default;  // the same bits
};
}  // namespace pirwen::soft_encoding

namespace pirwen::soft {

using soft_encoding::Float80;

inline constexpr std::uint16_t kSignBit = 0x8000;
inline constexpr std::uint16_t kExponentMask = 0x7FFF;
inline constexpr int kBias = 16383;
// Sign set, exponent all ones, significand C000000000000000.
inline constexpr Float80 kIndefinite{0xC000000000000000u, 0xFFFF};

Float80 Add(Float80 a, Float80 b) noexcept;
Float80 Sub(Float80 a, Float80 b) noexcept;
Float80 Mul(Float80 a, Float80 b) noexcept;
Float80 Div(Float80 a, Float80 b) noexcept;
Float80 Sqrt(Float80 a) noexcept;
constexpr Float80 Neg(Float80 a) noexcept { return {a.significand, static_cast<std::uint16_t>(a.signExponent ^ kSignBit)}; }
constexpr Float80 Abs(Float80 a) noexcept { return {a.significand, static_cast<std::uint16_t>(a.signExponent & kExponentMask)}; }

// Comparison as FUCOM does it: a NaN or an unsupported encoding is unordered.
enum class Ordering { kLess, kEqual, kGreater, kUnordered };
Ordering Compare(Float80 a, Float80 b) noexcept;

// Exact, but that a signaling NaN is quieted.
Float80 FromDouble(double d) noexcept;
Float80 FromUInt64(std::uint64_t v) noexcept;
// To a double, nearest with ties to even, with gradual underflow; too large
// a magnitude gives an infinity.
double ToDouble(Float80 x) noexcept;
// Nearest integer, ties to even, for 0 <= x < 2^64.
std::uint64_t RoundToUInt64(Float80 x) noexcept;

}  // namespace pirwen::soft

// The x87 80-bit extended format carried out in integer arithmetic: the
// product's one arithmetic, on every processor and compiler. Each
// operation computes what the x87 unit computes under control word 0x037F:
// 64-bit significand, nearest with ties to even, gradual underflow, every
// exception masked (so an invalid operation gives the "real indefinite").
#pragma once

#include <bit>
#include <cstdint>
#include <utility>

#include "pirwen/extended_bits.h"

// The 80-bit encoding: an explicit 64-bit significand, and the sign with the
// 15-bit biased exponent. In a namespace of its own, so that argument lookup
// does not find the operations below beside the layer's own of the same names.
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

namespace detail {

// The full product of two 64-bit integers: the compiler's 128-bit arithmetic
// where there is one, else 32-bit halves.
inline void Multiply64(std::uint64_t a, std::uint64_t b, std::uint64_t& hi, std::uint64_t& lo) noexcept {
#if defined(__SIZEOF_INT128__) && !defined(PIRWEN_NO_INT128)
    const unsigned __int128 p = static_cast<unsigned __int128>(a) * b;
    hi = static_cast<std::uint64_t>(p >> 64);
    lo = static_cast<std::uint64_t>(p);
#else
    const std::uint64_t aLo = static_cast<std::uint32_t>(a), aHi = a >> 32;
    const std::uint64_t bLo = static_cast<std::uint32_t>(b), bHi = b >> 32;
    const std::uint64_t ll = aLo * bLo, lh = aLo * bHi, hl = aHi * bLo, hh = aHi * bHi;
    const std::uint64_t middle = (ll >> 32) + static_cast<std::uint32_t>(lh) + static_cast<std::uint32_t>(hl);
    hi = hh + (lh >> 32) + (hl >> 32) + (middle >> 32);
    lo = middle << 32 | static_cast<std::uint32_t>(ll);
#endif
}

inline constexpr std::uint64_t kIntegerBit = 0x8000000000000000u;

// Both operands normal: integer bit set, exponent neither 0 nor all ones.
constexpr bool BothNormal(Float80 a, Float80 b) noexcept {
    const unsigned ea = (a.signExponent & kExtendedMaxExponent) - 1u, eb = (b.signExponent & kExtendedMaxExponent) - 1u;
    return ea < kExtendedMaxExponent - 1u && eb < kExtendedMaxExponent - 1u && ((a.significand & b.significand) >> 63) != 0;
}

// The one rounding of every extended result: the significand hi with the
// bits below it in lo (bit 0 set if anything nonzero lies further down),
// rounded to nearest with ties to even. A carry out of hi gives 2^63 with
// the exponent one higher; a subnormal (exponent 0) that rounds up to 2^63
// becomes the smallest normal, exponent 1.
constexpr void RoundToNearestEven(std::uint64_t& hi, std::uint64_t lo, int& exponent) noexcept {
    if (lo < kIntegerBit || (lo == kIntegerBit && (hi & 1) == 0)) return;
    if (++hi == 0) {
        hi = kIntegerBit;
        ++exponent;
    } else if (exponent == 0 && (hi & kIntegerBit) != 0) {
        exponent = 1;
    }
}

// Rounds as above into result with a normal exponent; false when the result
// leaves the normal range, which the general code then takes.
constexpr bool RoundNormal(bool negative, int exponent, std::uint64_t hi, std::uint64_t lo, Float80& result) noexcept {
    if (exponent < 1) return false;
    RoundToNearestEven(hi, lo, exponent);
    if (exponent >= kExtendedMaxExponent) return false;
    result = {hi, static_cast<std::uint16_t>(exponent | (negative ? kSignBit : 0))};
    return true;
}

// The sum of two normal operands of the same effective sign, whose result
// is normal: the common case, inline (reading digits adds one at each step).
constexpr bool AddFast(Float80 a, Float80 b, bool subtract, Float80& result) noexcept {
    const bool negative = (a.signExponent & kSignBit) != 0;
    if (!BothNormal(a, b) || (negative != ((b.signExponent & kSignBit) != 0)) != subtract) return false;
    Float80 x = a, y = b;
    if ((x.signExponent & kExtendedMaxExponent) < (y.signExponent & kExtendedMaxExponent)) std::swap(x, y);
    const int exponent = x.signExponent & kExtendedMaxExponent;
    const int d = exponent - (y.signExponent & kExtendedMaxExponent);
    // The sum's top 64 bits in hi; below them in lo the next 64 bits, with
    // bit 0 set if anything nonzero lies further down.
    std::uint64_t hi = x.significand, lo;
    if (d == 0) {
        hi += y.significand;
        lo = 0;
    } else if (d < 64) {
        hi += y.significand >> d;
        lo = y.significand << (64 - d);
    } else if (d == 64) {
        lo = y.significand;
    } else if (d < 128) {
        lo = y.significand >> (d - 64) | ((y.significand << (128 - d)) != 0 ? 1 : 0);
    } else {
        lo = 1;
    }
    if (hi < x.significand) {  // carried out of bit 63
        lo = lo >> 1 | (lo & 1) | hi << 63;
        hi = hi >> 1 | kIntegerBit;
        return RoundNormal(negative, exponent + 1, hi, lo, result);
    }
    return RoundNormal(negative, exponent, hi, lo, result);
}

// The product of two normal operands whose result is normal.
inline bool MulFast(Float80 a, Float80 b, Float80& result) noexcept {
    if (!BothNormal(a, b)) return false;
    std::uint64_t hi, lo;
    Multiply64(a.significand, b.significand, hi, lo);
    const bool negative = ((a.signExponent ^ b.signExponent) & kSignBit) != 0;
    const int exponent = (a.signExponent & kExtendedMaxExponent) + (b.signExponent & kExtendedMaxExponent) - kExtendedBias;
    // The product of two normal significands has its top bit at 127 or 126.
    if ((hi >> 63) != 0) return RoundNormal(negative, exponent + 1, hi, lo, result);
    return RoundNormal(negative, exponent, hi << 1 | lo >> 63, lo << 1, result);
}

// What a remainder r of a division by d adds below the quotient's last bit:
// nothing, less than a half, exactly a half, or more.
constexpr std::uint64_t RoundingBits(std::uint64_t r, std::uint64_t d) noexcept {
    if (r == 0) return 0;
    const std::uint64_t rest = d - r;
    if (r < rest) return 1;
    return r == rest ? kIntegerBit : kIntegerBit | 1;
}

// floor((2^128 - 1) / d) - 2^64 for d with bit 63 set: the reciprocal by
// which DivideByReciprocal divides by d. Computed bit by bit, at compile time
// for the tables: (2^128 - 1) - 2^64 d is (~d) * 2^64 + (2^64 - 1), and ~d < d.
constexpr std::uint64_t Reciprocal(std::uint64_t d) noexcept {
    std::uint64_t remainder = ~d, low = ~std::uint64_t{0}, quotient = 0;
    for (int i = 0; i < 64; ++i) {
        const bool carry = (remainder >> 63) != 0;
        remainder = remainder << 1 | low >> 63;
        low <<= 1;
        quotient <<= 1;
        if (carry || remainder >= d) {
            remainder -= d;
            quotient |= 1;
        }
    }
    return quotient;
}

// The quotient and remainder of (u1 * 2^64 + u0) / d, for u1 < d and d with
// bit 63 set, from d's reciprocal v: one product and at most two
// corrections (Moeller and Granlund, "Improved division by invariant
// integers", 2011, algorithm 4).
inline std::uint64_t DivideByReciprocal(std::uint64_t u1, std::uint64_t u0, std::uint64_t d, std::uint64_t v,
                                        std::uint64_t& remainder) noexcept {
    std::uint64_t q1, q0;
    Multiply64(v, u1, q1, q0);
    q0 += u0;
    q1 += u1 + (q0 < u0 ? 1 : 0) + 1;
    remainder = u0 - q1 * d;
    if (remainder > q0) {
        --q1;
        remainder += d;
    }
    if (remainder >= d) {
        ++q1;
        remainder -= d;
    }
    return q1;
}

// The quotient of two normal operands, by the divisor's reciprocal, when it
// is normal.
inline bool DivFast(Float80 a, Float80 b, std::uint64_t reciprocal, Float80& result) noexcept {
    if (!BothNormal(a, b)) return false;
    const std::uint64_t x = a.significand, y = b.significand;
    // x * 2^63 or x * 2^64 over y, whichever keeps a quotient of 64 bits.
    const bool atLeast = x >= y;
    std::uint64_t remainder;
    const std::uint64_t quotient = atLeast ? DivideByReciprocal(x >> 1, x << 63, y, reciprocal, remainder)
                                           : DivideByReciprocal(x, 0, y, reciprocal, remainder);
    const bool negative = ((a.signExponent ^ b.signExponent) & kSignBit) != 0;
    const int exponent =
        (a.signExponent & kExtendedMaxExponent) - (b.signExponent & kExtendedMaxExponent) + kExtendedBias - (atLeast ? 0 : 1);
    return RoundNormal(negative, exponent, quotient, RoundingBits(remainder, y), result);
}

// m * 10 + digit with the two roundings of Add(Mul(m, 10), digit), for a
// positive normal m of at least 2^60 far below the top of the range, whose
// product with ten then has its last place at 1 or above: shifts and adds.
inline bool MulTenAddFast(Float80 m, unsigned digit, Float80& result) noexcept {
    const unsigned e = m.signExponent;  // the sign bit clear
    if (e < kExtendedBias + 60 || e > kExtendedMaxExponent - 8 || (m.significand >> 63) == 0) return false;
    // 10m = 8m + 2m, below 2^68: its top bit is bit 66 or 67 of hi:lo.
    const std::uint64_t lo = m.significand << 1, hi0 = m.significand >> 63;
    std::uint64_t low = (m.significand << 3) + lo;
    std::uint64_t high = (m.significand >> 61) + hi0 + (low < lo ? 1 : 0);
    const int k = high >= 8 ? 4 : 3;
    std::uint64_t s = high << (64 - k) | low >> k;
    int exponent = static_cast<int>(e) + k;
    RoundToNearestEven(s, low << (64 - k), exponent);  // the first rounding
    if (digit == 0) {
        result = {s, static_cast<std::uint16_t>(exponent)};
        return true;
    }
    // The digit against s's last place, 2^u with u >= 0: what it adds to s,
    // and below s's last place the rest, as a fraction of it.
    const int u = exponent - kExtendedBias - 63;
    std::uint64_t add = 0, below = 1;  // far below: only that it is not zero
    if (u == 0) {
        add = digit;
        below = 0;
    } else if (u < 64) {
        add = std::uint64_t{digit} >> u;
        below = std::uint64_t{digit} << (64 - u);
    }
    std::uint64_t sum = s + add;
    if (sum < s) {  // carried out of bit 63
        below = sum << 63 | below >> 1 | (below & 1);
        sum = sum >> 1 | kIntegerBit;
        ++exponent;
    }
    RoundToNearestEven(sum, below, exponent);  // the second rounding
    result = {sum, static_cast<std::uint16_t>(exponent)};
    return true;
}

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
enum class Ordering { kLess, kEqual, kGreater, kUnordered };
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

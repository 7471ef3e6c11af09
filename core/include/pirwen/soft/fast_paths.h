// The common cases of the operations, inline: normal operands whose result
// is normal. Each answers false when its case does not hold, and the
// operation then takes its general path in operations.cpp. Reading digits
// takes these at every step.
#pragma once

#include <cstdint>
#include <utility>

#include "pirwen/extended_bits.h"
#include "pirwen/soft/float80.h"
#include "pirwen/soft/round_pack.h"
#include "pirwen/soft/uint128.h"

namespace pirwen::soft::detail {

// Both operands normal: integer bit set, exponent neither 0 nor all ones.
constexpr bool BothNormal(Float80 a, Float80 b) noexcept {
    const unsigned ea = BiasedExponent(a) - 1u, eb = BiasedExponent(b) - 1u;
    return ea < kExtendedMaxExponent - 1u && eb < kExtendedMaxExponent - 1u && ((a.significand & b.significand) >> 63) != 0;
}

// The sum of two normal operands of the same effective sign.
constexpr bool AddFast(Float80 a, Float80 b, bool subtract, Float80& result) noexcept {
    const bool negative = IsNegative(a);
    if (!BothNormal(a, b) || (negative != IsNegative(b)) != subtract) return false;
    Float80 x = a, y = b;
    if (BiasedExponent(x) < BiasedExponent(y)) std::swap(x, y);
    int exponent = BiasedExponent(x);
    const int d = exponent - BiasedExponent(y);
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
    U128 sum{hi, lo};
    if (hi < x.significand) TakeCarry(sum, exponent);  // carried out of bit 63
    return RoundPackNormal(negative, exponent, sum, result);
}

// The product of two normal operands.
inline bool MulFast(Float80 a, Float80 b, Float80& result) noexcept {
    if (!BothNormal(a, b)) return false;
    const U128 p = Multiply(a.significand, b.significand);
    const int exponent = BiasedExponent(a) + BiasedExponent(b) - kExtendedBias;
    const bool negative = IsNegative(a) != IsNegative(b);
    // The product of two normal significands has its top bit at 127 or 126.
    if ((p.hi >> 63) != 0) return RoundPackNormal(negative, exponent + 1, p, result);
    return RoundPackNormal(negative, exponent, U128{p.hi << 1 | p.lo >> 63, p.lo << 1}, result);
}

// What a remainder r of a division by d adds below the quotient's last bit:
// nothing, less than a half, exactly a half, or more.
constexpr std::uint64_t RoundingBits(std::uint64_t r, std::uint64_t d) noexcept {
    if (r == 0) return 0;
    const std::uint64_t rest = d - r;
    if (r < rest) return 1;
    return r == rest ? kIntegerBit : kIntegerBit | 1;
}

// The quotient of x * 2^(ex - kExtendedBias - 63) by y * 2^(ey - ...), x and
// y with bit 63 set, as a numerator to divide by y and the quotient's biased
// exponent: x * 2^63 or x * 2^64, whichever keeps the quotient at 64 bits
// (at least 2^63, below 2^64).
struct Quotient {
    U128 numerator;
    int exponent;
};
constexpr Quotient QuotientOf(std::uint64_t x, int ex, std::uint64_t y, int ey) noexcept {
    const bool atLeast = x >= y;
    return {atLeast ? U128{x >> 1, x << 63} : U128{x, 0}, ex - ey + kExtendedBias - (atLeast ? 0 : 1)};
}

// The quotient of two normal operands, by the divisor's reciprocal.
inline bool DivFast(Float80 a, Float80 b, std::uint64_t reciprocal, Float80& result) noexcept {
    if (!BothNormal(a, b)) return false;
    const Quotient q = QuotientOf(a.significand, BiasedExponent(a), b.significand, BiasedExponent(b));
    std::uint64_t remainder;
    const std::uint64_t quotient = DivideByReciprocal(q.numerator, b.significand, reciprocal, remainder);
    return RoundPackNormal(IsNegative(a) != IsNegative(b), q.exponent,
                           U128{quotient, RoundingBits(remainder, b.significand)}, result);
}

// m * 10 + digit with the two roundings of Add(Mul(m, 10), digit), for a
// positive normal m of at least 2^60 far below the top of the range, whose
// product with ten then has its last place at 1 or above: shifts and adds.
inline bool MulTenAddFast(Float80 m, unsigned digit, Float80& result) noexcept {
    const unsigned e = m.signExponent;  // the sign bit clear
    if (e < kExtendedBias + 60 || e > kExtendedMaxExponent - 8 || (m.significand >> 63) == 0) return false;
    // 10m = 8m + 2m, below 2^68: its top bit is bit 66 or 67 of high:low.
    const std::uint64_t twice = m.significand << 1;
    const std::uint64_t low = (m.significand << 3) + twice;
    const std::uint64_t high = (m.significand >> 61) + (m.significand >> 63) + (low < twice ? 1 : 0);
    const int k = high >= 8 ? 4 : 3;
    Float80 product;  // the first rounding
    if (!RoundPackNormal(false, static_cast<int>(e) + k, U128{high << (64 - k) | low >> k, low << (64 - k)}, product))
        return false;
    if (digit == 0) {
        result = product;
        return true;
    }
    // The digit against the product's last place, 2^u with u >= 0: what it
    // adds to the significand, and below that place the rest.
    int exponent = product.signExponent;
    const int u = exponent - kExtendedBias - 63;
    U128 sum{product.significand, 1};  // far below: only that it is not zero
    if (u == 0) {
        sum = {sum.hi + digit, 0};
    } else if (u < 64) {
        sum = {sum.hi + (std::uint64_t{digit} >> u), std::uint64_t{digit} << (64 - u)};
    }
    if (sum.hi < product.significand) TakeCarry(sum, exponent);
    return RoundPackNormal(false, exponent, sum, result);  // the second rounding
}

}  // namespace pirwen::soft::detail

// 128-bit unsigned arithmetic, as the extended format's operations need it:
// the full product of two 64-bit integers, shifts that keep a sticky bit,
// the division of 128 by 64 bits (with the divisor's reciprocal or without)
// and an integer square root. Nothing here knows the format.
#pragma once

#include <bit>
#include <cstdint>

namespace pirwen::soft::detail {

struct U128 {
    std::uint64_t hi;
    std::uint64_t lo;
};

constexpr bool IsZero(U128 x) noexcept { return (x.hi | x.lo) == 0; }
constexpr bool Less(U128 a, U128 b) noexcept { return a.hi < b.hi || (a.hi == b.hi && a.lo < b.lo); }

// a - b, for b <= a.
constexpr U128 Difference(U128 a, U128 b) noexcept { return {a.hi - b.hi - (a.lo < b.lo ? 1 : 0), a.lo - b.lo}; }

// Shifts left by 0 <= n < 128.
constexpr U128 ShiftLeft(U128 x, int n) noexcept {
    if (n == 0) return x;
    if (n >= 64) return {x.lo << (n - 64), 0};
    return {x.hi << n | x.lo >> (64 - n), x.lo << n};
}

// Shifts right by n >= 0; any nonzero bit shifted out sets bit 0, so that
// rounding still sees that the value was above what is kept.
constexpr U128 ShiftRightJam(U128 x, int n) noexcept {
    if (n == 0) return x;
    if (n >= 128) return {0, IsZero(x) ? 0u : 1u};
    U128 r;
    bool lost;
    if (n >= 64) {
        lost = x.lo != 0 || (n > 64 && (x.hi << (128 - n)) != 0);
        r = {0, n == 64 ? x.hi : x.hi >> (n - 64)};
    } else {
        lost = (x.lo << (64 - n)) != 0;
        r = {x.hi >> n, x.hi << (64 - n) | x.lo >> n};
    }
    if (lost) r.lo |= 1;
    return r;
}

constexpr int CountLeadingZeros(U128 x) noexcept {
    return x.hi != 0 ? std::countl_zero(x.hi) : 64 + std::countl_zero(x.lo);
}

// The full product: the compiler's 128-bit arithmetic where there is one,
// else 32-bit halves.
inline U128 Multiply(std::uint64_t a, std::uint64_t b) noexcept {
#if defined(__SIZEOF_INT128__) && !defined(PIRWEN_NO_INT128)
    const unsigned __int128 p = static_cast<unsigned __int128>(a) * b;
    return {static_cast<std::uint64_t>(p >> 64), static_cast<std::uint64_t>(p)};
#else
    const std::uint64_t aLo = static_cast<std::uint32_t>(a), aHi = a >> 32;
    const std::uint64_t bLo = static_cast<std::uint32_t>(b), bHi = b >> 32;
    const std::uint64_t ll = aLo * bLo, lh = aLo * bHi, hl = aHi * bLo, hh = aHi * bHi;
    const std::uint64_t middle = (ll >> 32) + static_cast<std::uint32_t>(lh) + static_cast<std::uint32_t>(hl);
    return {hh + (lh >> 32) + (hl >> 32) + (middle >> 32), middle << 32 | static_cast<std::uint32_t>(ll)};
#endif
}

// The quotient and remainder of n / d, for d with bit 63 set and n.hi < d
// (so that the quotient fits 64 bits).
std::uint64_t Divide(U128 n, std::uint64_t d, std::uint64_t& remainder) noexcept;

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

// Divide, from d's reciprocal v: one product and at most two corrections
// (Moeller and Granlund, "Improved division by invariant integers", 2011,
// algorithm 4).
inline std::uint64_t DivideByReciprocal(U128 n, std::uint64_t d, std::uint64_t v, std::uint64_t& remainder) noexcept {
    const U128 q = Multiply(v, n.hi);
    std::uint64_t q0 = q.lo + n.lo;
    std::uint64_t q1 = q.hi + n.hi + (q0 < n.lo ? 1 : 0) + 1;
    remainder = n.lo - q1 * d;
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

// An integer at least the square root of n, and at most a few units above
// it, for 2^126 <= n < 2^128 - 2^64.
std::uint64_t IntegerRootAbove(U128 n) noexcept;

}  // namespace pirwen::soft::detail

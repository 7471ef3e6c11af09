// The 128-by-64-bit division and the integer square root of uint128.h.
#include "pirwen/soft/uint128.h"

namespace pirwen::soft::detail {

using std::uint32_t;
using std::uint64_t;

// The processor's own division on x86-64, the compiler's 128-bit arithmetic
// where there is one, else 32-bit digits.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(PIRWEN_NO_INT128)

// The quotient fits, as n.hi < d, so divq cannot fault. The compiler would
// call a general 128-by-128 routine instead.
uint64_t Divide(U128 n, uint64_t d, uint64_t& remainder) noexcept {
    uint64_t quotient;
    __asm__("divq %[d]" : "=a"(quotient), "=d"(remainder) : [d] "r"(d), "a"(n.lo), "d"(n.hi) : "cc");
    return quotient;
}
#elif defined(__SIZEOF_INT128__) && !defined(PIRWEN_NO_INT128)

uint64_t Divide(U128 n, uint64_t d, uint64_t& remainder) noexcept {
    const unsigned __int128 x = static_cast<unsigned __int128>(n.hi) << 64 | n.lo;
    remainder = static_cast<uint64_t>(x % d);
    return static_cast<uint64_t>(x / d);
}
#else

// Long division by two 32-bit digits, each estimated from the divisor's top
// digit and corrected at most twice (Knuth's algorithm D).
uint64_t Divide(U128 n, uint64_t d, uint64_t& remainder) noexcept {
    constexpr uint64_t b = 1ull << 32;
    const uint64_t d1 = d >> 32, d0 = static_cast<uint32_t>(d);
    const uint64_t n1 = n.lo >> 32, n0 = static_cast<uint32_t>(n.lo);
    auto digit = [&](uint64_t top, uint64_t next) {
        uint64_t q = top / d1, r = top - q * d1;
        while (q >= b || q * d0 > (r << 32 | next)) {
            --q;
            r += d1;
            if (r >= b) break;
        }
        return q;
    };
    const uint64_t q1 = digit(n.hi, n1);
    const uint64_t middle = (n.hi << 32 | n1) - q1 * d;  // below d
    const uint64_t q0 = digit(middle, n0);
    remainder = (middle << 32 | n0) - q0 * d;
    return q1 << 32 | q0;
}
#endif

// One integer Newton step on the top half, from the digit-by-digit root of
// its top 32 bits, then one on n itself. A step from above stays at or above
// the root's floor, and each roughly squares the relative error.
uint64_t IntegerRootAbove(U128 n) noexcept {
    const uint64_t top = n.hi >> 32;  // 2^30 .. 2^32 - 1
    uint64_t rest = top, digits = 0, bit = 1ull << 30;
    for (; bit != 0; bit >>= 2) {  // the root of top, 2^15 .. 2^16 - 1
        if (rest >= digits + bit) {
            rest -= digits + bit;
            digits = (digits >> 1) + bit;
        } else {
            digits >>= 1;
        }
    }
    // (digits + 1) * 2^16 is above the root of n.hi, by less than 2^16.
    const uint64_t s0 = (digits + 1) << 16, q0 = n.hi / s0;
    const uint64_t s1 = (s0 >> 1) + (q0 >> 1) + (s0 & q0 & 1);
    // (s1 + 1) * 2^32 is above the root of n; 2^64 - 1 is too, as n < 2^128.
    const uint64_t r0 = s1 + 1 >= (1ull << 32) ? ~uint64_t{0} : (s1 + 1) << 32;
    uint64_t unused;
    const uint64_t q = Divide(n, r0, unused);  // n.hi < r0: below 2^64
    return (r0 >> 1) + (q >> 1) + (r0 & q & 1);
}

}  // namespace pirwen::soft::detail

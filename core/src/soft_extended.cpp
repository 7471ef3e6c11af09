// The x87 extended format in integer arithmetic. Every operation unpacks its
// operands to a 64-bit significand and an exponent, computes the exact result
// or a 128-bit approximation of it that keeps what rounding needs (the bits
// below the 64th, and whether anything nonzero lies below those), and rounds
// once in RoundPack.
#include "pirwen/soft_extended.h"

#include <bit>
#include <cstring>
#include <utility>

namespace pirwen::soft {
namespace {

using std::uint16_t;
using std::uint32_t;
using std::uint64_t;

using detail::kIntegerBit;
using detail::RoundingBits;
constexpr uint64_t kQuietBit = 0x4000000000000000u;

// --- 128-bit unsigned integers ----------------------------------------------

struct U128 {
    uint64_t hi;
    uint64_t lo;
};

constexpr bool IsZero(U128 x) noexcept { return (x.hi | x.lo) == 0; }
constexpr bool Less(U128 a, U128 b) noexcept { return a.hi < b.hi || (a.hi == b.hi && a.lo < b.lo); }

constexpr U128 Sub(U128 a, U128 b) noexcept {
    return {a.hi - b.hi - (a.lo < b.lo ? 1 : 0), a.lo - b.lo};
}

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

// The full 128-bit product of two 64-bit integers.
U128 Multiply(uint64_t a, uint64_t b) noexcept {
    U128 p;
    detail::Multiply64(a, b, p.hi, p.lo);
    return p;
}

// The division of a 128-bit integer by a normalized 64-bit one (bit 63 set,
// above the high half): the processor's own on x86-64, the compiler's
// 128-bit arithmetic where there is one, else 32-bit digits.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(PIRWEN_NO_INT128)

// The processor's own 128-by-64-bit integer division: the quotient fits, as
// n.hi < d, so it cannot fault. The compiler would call a general 128-by-128
// routine instead.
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

// An integer at least the square root of n, and at most a few units above
// it, for 2^126 <= n < 2^128 - 2^64: one integer Newton step on the top half,
// from the digit-by-digit root of its top 32 bits, then one on n itself.
// A step from above stays at or above the root's floor, and each roughly
// squares the relative error.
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

// --- Encodings ---------------------------------------------------------------

enum class Kind { kZero, kFinite, kInfinity, kNaN, kUnsupported };

constexpr int BiasedExponent(Float80 x) noexcept { return x.signExponent & kExtendedMaxExponent; }
constexpr bool IsNegative(Float80 x) noexcept { return (x.signExponent & kSignBit) != 0; }

// An unnormal (integer bit clear, exponent neither 0 nor all ones), a
// pseudo-infinity or a pseudo-NaN (exponent all ones, integer bit clear) is
// not a number the x87 unit computes with.
constexpr Kind Classify(Float80 x) noexcept {
    const int e = BiasedExponent(x);
    const bool integerBit = (x.significand & kIntegerBit) != 0;
    if (e == kExtendedMaxExponent) {
        if (!integerBit) return Kind::kUnsupported;
        return (x.significand << 1) == 0 ? Kind::kInfinity : Kind::kNaN;
    }
    if (e == 0) return x.significand == 0 ? Kind::kZero : Kind::kFinite;
    return integerBit ? Kind::kFinite : Kind::kUnsupported;
}

constexpr Float80 Zero(bool negative) noexcept { return {0, static_cast<uint16_t>(negative ? kSignBit : 0)}; }
constexpr Float80 Infinity(bool negative) noexcept {
    return {kIntegerBit, static_cast<uint16_t>(kExtendedMaxExponent | (negative ? kSignBit : 0))};
}
constexpr Float80 Quiet(Float80 x) noexcept { return {x.significand | kQuietBit, x.signExponent}; }

// A finite value as significand * 2^(exponent - kExtendedBias - 63). A denormal and a
// pseudo-denormal (exponent 0) are taken with exponent 1, as the unit does.
struct Unpacked {
    bool negative;
    int exponent;
    uint64_t significand;
};

constexpr Unpacked Unpack(Float80 x) noexcept {
    const int e = BiasedExponent(x);
    return {IsNegative(x), e == 0 ? 1 : e, x.significand};
}

// Shifts a nonzero significand up until its bit 63 is set.
constexpr Unpacked Normalized(Unpacked u) noexcept {
    const int shift = std::countl_zero(u.significand);
    return {u.negative, u.exponent - shift, u.significand << shift};
}

// The one rounding: m * 2^(exponent - kExtendedBias - 127), m nonzero, rounded to a
// 64-bit significand, nearest with ties to even. Below the normal range the
// value is first shifted to the subnormal precision, so that it is rounded
// once there; beyond the largest finite value it is an infinity.
Float80 RoundPack(bool negative, int exponent, U128 m) noexcept {
    const int shift = CountLeadingZeros(m);
    m = ShiftLeft(m, shift);
    exponent -= shift;
    if (exponent <= 0) {
        m = ShiftRightJam(m, 1 - exponent);
        exponent = 0;
    }
    uint64_t significand = m.hi;
    detail::RoundToNearestEven(significand, m.lo, exponent);
    if (exponent >= kExtendedMaxExponent) return Infinity(negative);
    return {significand, static_cast<uint16_t>(exponent | (negative ? kSignBit : 0))};
}

// The result of an operation with a NaN operand: a signaling NaN is quieted;
// of two NaNs of the same kind the one with the larger significand wins,
// and of a signaling and a quiet one the quiet one.
Float80 PropagateNaN(Float80 a, Float80 b) noexcept {
    const bool aNaN = Classify(a) == Kind::kNaN, bNaN = Classify(b) == Kind::kNaN;
    if (!bNaN) return Quiet(a);
    if (!aNaN) return Quiet(b);
    const bool aQuiet = (a.significand & kQuietBit) != 0, bQuiet = (b.significand & kQuietBit) != 0;
    if (aQuiet != bQuiet) return aQuiet ? a : Quiet(b);
    if (a.significand != b.significand) return Quiet(a.significand > b.significand ? a : b);
    return Quiet(a.signExponent <= b.signExponent ? a : b);
}

// For two operands: the result when either is an unsupported encoding (the
// indefinite) or a NaN; false otherwise. Unsupported encodings come first.
bool UnsupportedOrNaN(Float80 a, Float80 b, Kind ka, Kind kb, Float80& result) noexcept {
    if (ka == Kind::kUnsupported || kb == Kind::kUnsupported) {
        result = kIndefinite;
        return true;
    }
    if (ka == Kind::kNaN || kb == Kind::kNaN) {
        result = PropagateNaN(a, b);
        return true;
    }
    return false;
}

Float80 AddSigned(Float80 a, Float80 b, bool subtract) noexcept {
    const Kind ka = Classify(a), kb = Classify(b);
    Float80 early;
    if (UnsupportedOrNaN(a, b, ka, kb, early)) return early;
    const bool aNegative = IsNegative(a);
    const bool bNegative = IsNegative(b) != subtract;
    if (ka == Kind::kInfinity || kb == Kind::kInfinity) {
        if (ka == Kind::kInfinity && kb == Kind::kInfinity && aNegative != bNegative) return kIndefinite;
        return Infinity(ka == Kind::kInfinity ? aNegative : bNegative);
    }
    if (ka == Kind::kZero && kb == Kind::kZero) return Zero(aNegative && bNegative);

    Unpacked x = Unpack(a), y = Unpack(b);
    x.negative = aNegative;
    y.negative = bNegative;
    if (x.exponent < y.exponent || (x.exponent == y.exponent && x.significand < y.significand)) std::swap(x, y);
    const U128 big{x.significand, 0};
    const U128 small = ShiftRightJam(U128{y.significand, 0}, x.exponent - y.exponent);
    if (x.negative == y.negative) {
        U128 sum{big.hi + small.hi, big.lo + small.lo};
        bool carry = sum.hi < big.hi;
        if (sum.lo < big.lo) carry |= ++sum.hi == 0;
        if (carry) {  // out of bit 127
            sum = ShiftRightJam(sum, 1);
            sum.hi |= kIntegerBit;
            return RoundPack(x.negative, x.exponent + 1, sum);
        }
        return RoundPack(x.negative, x.exponent, sum);
    }
    const U128 difference = Sub(big, small);
    if (IsZero(difference)) return Zero(false);  // exact cancellation: +0 when rounding to nearest
    return RoundPack(x.negative, x.exponent, difference);
}

}  // namespace

namespace detail {

Float80 AddGeneral(Float80 a, Float80 b, bool subtract) noexcept { return AddSigned(a, b, subtract); }

Float80 MulGeneral(Float80 a, Float80 b) noexcept {
    const Kind ka = Classify(a), kb = Classify(b);
    Float80 early;
    if (UnsupportedOrNaN(a, b, ka, kb, early)) return early;
    const bool negative = IsNegative(a) != IsNegative(b);
    if (ka == Kind::kInfinity || kb == Kind::kInfinity) {
        if (ka == Kind::kZero || kb == Kind::kZero) return kIndefinite;
        return Infinity(negative);
    }
    if (ka == Kind::kZero || kb == Kind::kZero) return Zero(negative);
    const Unpacked x = Unpack(a), y = Unpack(b);
    return RoundPack(negative, x.exponent + y.exponent - kExtendedBias + 1, Multiply(x.significand, y.significand));
}

}  // namespace detail

Float80 Div(Float80 a, Float80 b) noexcept {
    const Kind ka = Classify(a), kb = Classify(b);
    Float80 early;
    if (UnsupportedOrNaN(a, b, ka, kb, early)) return early;
    const bool negative = IsNegative(a) != IsNegative(b);
    if (ka == Kind::kInfinity) return kb == Kind::kInfinity ? kIndefinite : Infinity(negative);
    if (kb == Kind::kInfinity) return Zero(negative);
    if (kb == Kind::kZero) return ka == Kind::kZero ? kIndefinite : Infinity(negative);
    if (ka == Kind::kZero) return Zero(negative);

    const Unpacked x = Normalized(Unpack(a)), y = Normalized(Unpack(b));
    // The numerator x * 2^63 or x * 2^64, whichever keeps the quotient of 64
    // bits: below 2^64 and at least 2^63.
    const bool atLeast = x.significand >= y.significand;
    const U128 numerator = atLeast ? U128{x.significand >> 1, x.significand << 63} : U128{x.significand, 0};
    uint64_t remainder;
    const uint64_t quotient = Divide(numerator, y.significand, remainder);
    return RoundPack(negative, x.exponent - y.exponent + kExtendedBias - (atLeast ? 0 : 1),
                     U128{quotient, RoundingBits(remainder, y.significand)});
}

Float80 Sqrt(Float80 a) noexcept {
    switch (Classify(a)) {
        case Kind::kUnsupported: return kIndefinite;
        case Kind::kNaN: return Quiet(a);
        case Kind::kZero: return a;  // the square root of -0 is -0
        case Kind::kInfinity: return IsNegative(a) ? kIndefinite : a;
        case Kind::kFinite: break;
    }
    if (IsNegative(a)) return kIndefinite;
    const Unpacked x = Normalized(Unpack(a));
    // x = (s / 2^63) * 2^k. With k even the root of s * 2^63 is the root of
    // x scaled to [2^63, 2^64); with k odd, of s * 2^64.
    const int k = x.exponent - kExtendedBias;
    U128 radicand = (k & 1) != 0 ? U128{x.significand, 0} : U128{x.significand >> 1, x.significand << 63};
    uint64_t root;
    U128 remainder;
    if (radicand.hi == ~uint64_t{0}) {
        // From 2^128 - 2^64 on the root is 2^64 - 1.
        root = ~uint64_t{0};
        remainder = Sub(radicand, Multiply(root, root));
    } else {
        root = IntegerRootAbove(radicand);
        // Newton's steps from above stay above: count down to the floor.
        U128 square = Multiply(root, root);
        while (Less(radicand, square)) {
            --root;
            square = Sub(square, U128{root >> 63, root << 1 | 1});  // (r + 1)^2 - (2r + 1)
        }
        remainder = Sub(radicand, square);
    }
    // The root is never a tie: r + 1/2 squared is no integer. Above the half
    // exactly when the remainder exceeds r.
    uint64_t below = 0;
    if (!IsZero(remainder)) below = Less(U128{0, root}, remainder) ? kIntegerBit | 1 : 1;
    return RoundPack(false, kExtendedBias + (k >> 1), U128{root, below});
}

Ordering Compare(Float80 a, Float80 b) noexcept {
    const Kind ka = Classify(a), kb = Classify(b);
    if (ka == Kind::kUnsupported || kb == Kind::kUnsupported || ka == Kind::kNaN || kb == Kind::kNaN)
        return Ordering::kUnordered;
    if (ka == Kind::kZero && kb == Kind::kZero) return Ordering::kEqual;
    const bool aNegative = IsNegative(a) && ka != Kind::kZero;
    const bool bNegative = IsNegative(b) && kb != Kind::kZero;
    if (aNegative != bNegative) return aNegative ? Ordering::kLess : Ordering::kGreater;
    // Magnitudes: the effective exponent first, then the significand. A zero
    // is (1, 0), below every other value; an infinity is above every finite.
    const Unpacked x = Unpack(a), y = Unpack(b);
    Ordering magnitude = Ordering::kEqual;
    if (x.exponent != y.exponent)
        magnitude = x.exponent < y.exponent ? Ordering::kLess : Ordering::kGreater;
    else if (x.significand != y.significand)
        magnitude = x.significand < y.significand ? Ordering::kLess : Ordering::kGreater;
    if (!aNegative || magnitude == Ordering::kEqual) return magnitude;
    return magnitude == Ordering::kLess ? Ordering::kGreater : Ordering::kLess;
}

Float80 FromDouble(double d) noexcept {
    uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    const bool negative = (bits >> 63) != 0;
    const int e = static_cast<int>(bits >> 52) & 0x7FF;
    const uint64_t fraction = bits & 0xFFFFFFFFFFFFFu;
    const uint16_t sign = negative ? kSignBit : 0;
    if (e == 0x7FF) {
        if (fraction == 0) return Infinity(negative);
        return {kIntegerBit | kQuietBit | fraction << 11, static_cast<uint16_t>(kExtendedMaxExponent | sign)};
    }
    if (e == 0) {
        if (fraction == 0) return Zero(negative);
        const int shift = std::countl_zero(fraction);
        return {fraction << shift, static_cast<uint16_t>((kExtendedBias + 63 - 1074 - shift) | sign)};
    }
    return {kIntegerBit | fraction << 11, static_cast<uint16_t>((e - 1023 + kExtendedBias) | sign)};
}

double ToDouble(Float80 x) noexcept {
    const uint64_t sign = static_cast<uint64_t>(IsNegative(x)) << 63;
    uint64_t bits = 0;
    switch (Classify(x)) {
        case Kind::kUnsupported: bits = 0xFFF8000000000000u; break;
        case Kind::kNaN: bits = sign | 0x7FF8000000000000u | ((x.significand >> 11) & 0xFFFFFFFFFFFFFu); break;
        case Kind::kInfinity: bits = sign | 0x7FF0000000000000u; break;
        case Kind::kZero: bits = sign; break;
        case Kind::kFinite: {
            const Unpacked u = Normalized(Unpack(x));
            // u = (s / 2^63) * 2^k; the double's biased exponent would be k + 1023.
            const int exponent = u.exponent - kExtendedBias + 1023;
            // Bits of s below the double's last place: 11 for a normal double,
            // more below its range (2^-1074 is the last place there).
            const int shift = exponent >= 1 ? 11 : 12 - exponent;
            const U128 m = ShiftRightJam(U128{u.significand, 0}, shift);
            uint64_t kept = m.hi;  // with the integer bit; for a subnormal, the multiple of 2^-1074
            if (m.lo > kIntegerBit || (m.lo == kIntegerBit && (kept & 1) != 0)) ++kept;
            if (exponent >= 1) {
                // kept is in [2^52, 2^53]; 2^53 carries into the exponent.
                const uint64_t biased = static_cast<uint64_t>(exponent) + (kept >> 53);
                if (biased >= 0x7FF) {
                    bits = sign | 0x7FF0000000000000u;
                } else {
                    bits = sign | biased << 52 | (kept & 0xFFFFFFFFFFFFFu);
                }
            } else {
                bits = sign | kept;  // 2^52 is the smallest normal, exponent field 1
            }
            break;
        }
    }
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

std::uint64_t RoundToUInt64(Float80 x) noexcept {
    const int e = BiasedExponent(x);
    if (e == 0) return 0;  // zero, or far below one half
    const int k = e - kExtendedBias;
    if (k >= 63) return x.significand;
    if (k < -1) return 0;
    const int shift = 63 - k;  // 1 .. 64
    uint64_t n = shift == 64 ? 0 : x.significand >> shift;
    const uint64_t fraction = x.significand << (64 - shift);
    if (fraction > kIntegerBit || (fraction == kIntegerBit && (n & 1) != 0)) ++n;
    return n;
}

}  // namespace pirwen::soft

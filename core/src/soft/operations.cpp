// The general paths of the operations: every operand the fast paths do not
// take, the special values first. Each finite result is exact or a 128-bit
// approximation that keeps what rounding needs (the bits below the 64th, and
// whether anything nonzero lies below those), and is rounded once, in
// RoundPack.
#include <utility>

#include "special_values.h"

namespace pirwen::soft {
namespace detail {

Float80 AddGeneral(Float80 a, Float80 b, bool subtract) noexcept {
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
    int exponent = x.exponent;
    if (x.negative == y.negative) {
        U128 sum{big.hi + small.hi, big.lo + small.lo};
        bool carry = sum.hi < big.hi;
        if (sum.lo < big.lo) carry |= ++sum.hi == 0;
        if (carry) TakeCarry(sum, exponent);  // out of bit 127
        return RoundPack(x.negative, exponent, sum);
    }
    const U128 difference = Difference(big, small);
    if (IsZero(difference)) return Zero(false);  // exact cancellation: +0 when rounding to nearest
    return RoundPack(x.negative, exponent, difference);
}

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

using namespace detail;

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
    const Quotient q = QuotientOf(x.significand, x.exponent, y.significand, y.exponent);
    std::uint64_t remainder;
    const std::uint64_t quotient = Divide(q.numerator, y.significand, remainder);
    return RoundPack(negative, q.exponent, U128{quotient, RoundingBits(remainder, y.significand)});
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
    const U128 radicand = (k & 1) != 0 ? U128{x.significand, 0} : U128{x.significand >> 1, x.significand << 63};
    std::uint64_t root;
    U128 remainder;
    if (radicand.hi == ~std::uint64_t{0}) {
        // From 2^128 - 2^64 on the root is 2^64 - 1.
        root = ~std::uint64_t{0};
        remainder = Difference(radicand, Multiply(root, root));
    } else {
        root = IntegerRootAbove(radicand);
        // Newton's steps from above stay above: count down to the floor.
        U128 square = Multiply(root, root);
        while (Less(radicand, square)) {
            --root;
            square = Difference(square, U128{root >> 63, root << 1 | 1});  // (r + 1)^2 - (2r + 1)
        }
        remainder = Difference(radicand, square);
    }
    // The root is never a tie: r + 1/2 squared is no integer. Above the half
    // exactly when the remainder exceeds r.
    std::uint64_t below = 0;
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

}  // namespace pirwen::soft

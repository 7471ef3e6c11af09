// What the x87 unit does with what is not an ordinary number: the kinds of
// encoding, the quieting and choice of NaNs, and the indefinite for an
// encoding it does not compute with. Also the unpacking of a finite value
// for the general paths.
#pragma once

#include <bit>
#include <cstdint>

#include "pirwen/soft_extended.h"

namespace pirwen::soft::detail {

inline constexpr std::uint64_t kQuietBit = 0x4000000000000000u;

enum class Kind { kZero, kFinite, kInfinity, kNaN, kUnsupported };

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

constexpr Float80 Quiet(Float80 x) noexcept { return {x.significand | kQuietBit, x.signExponent}; }

// The result of an operation with a NaN operand: a signaling NaN is quieted;
// of two NaNs of the same kind the one with the larger significand wins,
// and of a signaling and a quiet one the quiet one.
constexpr Float80 PropagateNaN(Float80 a, Float80 b) noexcept {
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
constexpr bool UnsupportedOrNaN(Float80 a, Float80 b, Kind ka, Kind kb, Float80& result) noexcept {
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

// A finite value as significand * 2^(exponent - kExtendedBias - 63). A
// denormal and a pseudo-denormal (exponent 0) are taken with exponent 1, as
// the unit does.
struct Unpacked {
    bool negative;
    int exponent;
    std::uint64_t significand;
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

}  // namespace pirwen::soft::detail

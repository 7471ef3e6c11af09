// Rounding, to nearest with ties to even, into each target format: the
// extended format (RoundPack, and RoundPackNormal, its inline form for the
// fast paths), a double (RoundPackDouble) and an unsigned integer
// (RoundPackUInt64). Each takes a value with the bits below its target's last
// place, and RoundsUp alone decides ties.
#pragma once

#include <cstdint>

#include "pirwen/extended_bits.h"
#include "pirwen/soft/float80.h"
#include "pirwen/soft/uint128.h"

namespace pirwen::soft::detail {

// kept is the value truncated to its target's last place; below holds the
// bits under that place, its top bit worth one half of it, and bit 0 set if
// anything nonzero lies further down. Nearest, ties to even.
constexpr bool RoundsUp(std::uint64_t kept, std::uint64_t below) noexcept {
    return below > kIntegerBit || (below == kIntegerBit && (kept & 1) != 0);
}

// After a sum carried out of the top bit of m: the carry becomes the top
// bit, the bit shifted out sticks in bit 0, and the exponent is one higher.
constexpr void TakeCarry(U128& m, int& exponent) noexcept {
    m = {m.hi >> 1 | kIntegerBit, m.hi << 63 | m.lo >> 1 | (m.lo & 1)};
    ++exponent;
}

// The extended value m * 2^(exponent - kExtendedBias - 127), for m with bit
// 127 set, rounded to a 64-bit significand when the result is normal: a
// carry out of the significand gives 2^63 with the exponent one higher.
// False when the result leaves the normal range, which RoundPack then takes.
// RoundPack in full does the same for such m; the fast paths call this form
// so as to stay inline, and the differential tests hold both to the unit.
constexpr bool RoundPackNormal(bool negative, int exponent, U128 m, Float80& result) noexcept {
    if (exponent < 1) return false;
    std::uint64_t significand = m.hi;
    if (RoundsUp(significand, m.lo) && ++significand == 0) {
        significand = kIntegerBit;
        ++exponent;
    }
    if (exponent >= kExtendedMaxExponent) return false;
    result = {significand, static_cast<std::uint16_t>(exponent | SignWord(negative))};
    return true;
}

// The extended round-and-pack: m * 2^(exponent - kExtendedBias - 127), m
// nonzero, rounded once to the extended format. Below the normal range the
// value is first shifted to the subnormal precision, so that it is rounded
// once there; beyond the largest finite value it is an infinity.
constexpr Float80 RoundPack(bool negative, int exponent, U128 m) noexcept {
    const int shift = CountLeadingZeros(m);
    m = ShiftLeft(m, shift);
    exponent -= shift;
    Float80 result;
    if (RoundPackNormal(negative, exponent, m, result)) return result;
    if (exponent >= 1) return Infinity(negative);
    m = ShiftRightJam(m, 1 - exponent);
    // Bit 63 is clear after the shift, so the increment cannot carry out; a
    // subnormal that rounds up to 2^63 is the smallest normal, exponent 1.
    const std::uint64_t significand = m.hi + (RoundsUp(m.hi, m.lo) ? 1 : 0);
    return {significand, static_cast<std::uint16_t>((significand >> 63) | SignWord(negative))};
}

// The double round-and-pack: the nonzero value significand * 2^(exponent -
// kExtendedBias - 63), significand with bit 63 set, as a double's bits,
// with gradual underflow; too large a magnitude gives an infinity.
constexpr std::uint64_t RoundPackDouble(bool negative, int exponent, std::uint64_t significand) noexcept {
    const std::uint64_t sign = static_cast<std::uint64_t>(negative) << 63;
    // The double's biased exponent, were it normal.
    const int biased = exponent - kExtendedBias + 1023;
    // Bits below the double's last place: 11 for a normal double, more below
    // its range, where 2^-1074 is the last place.
    const U128 m = ShiftRightJam(U128{significand, 0}, biased >= 1 ? 11 : 12 - biased);
    const std::uint64_t kept = m.hi + (RoundsUp(m.hi, m.lo) ? 1 : 0);
    // A normal kept is in [2^52, 2^53], and 2^53 carries into the exponent;
    // a subnormal that reaches 2^52 is the smallest normal, field 1.
    if (biased < 1) return sign | kept;
    const std::uint64_t field = static_cast<std::uint64_t>(biased) + (kept >> 53);
    if (field >= 0x7FF) return sign | 0x7FF0000000000000u;
    return sign | field << 52 | (kept & 0xFFFFFFFFFFFFFu);
}

// The integer round-and-pack: significand * 2^(k - 63) for k < 63, rounded
// to an integer.
constexpr std::uint64_t RoundPackUInt64(std::uint64_t significand, int k) noexcept {
    if (k < -1) return 0;  // below one half
    const int shift = 63 - k;  // 1 .. 64
    const std::uint64_t kept = shift == 64 ? 0 : significand >> shift;
    return kept + (RoundsUp(kept, significand << (64 - shift)) ? 1 : 0);
}

}  // namespace pirwen::soft::detail

// Between the extended format and doubles and integers. Widening is exact;
// narrowing rounds in its target's round-and-pack.
#include <cstring>

#include "special_values.h"

namespace pirwen::soft {

using namespace detail;
using std::uint16_t;
using std::uint64_t;

Float80 FromDouble(double d) noexcept {
    uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    const bool negative = (bits >> 63) != 0;
    const int e = static_cast<int>(bits >> 52) & 0x7FF;
    const uint64_t fraction = bits & 0xFFFFFFFFFFFFFu;
    const uint16_t sign = SignWord(negative);
    if (e == 0x7FF) {
        if (fraction == 0) return Infinity(negative);
        // The shift by 11 puts the double's top fraction bit on the quiet bit, so a signaling NaN
        // comes out quiet with its other payload bits kept.
        return {kIntegerBit | kQuietBit | fraction << 11, static_cast<uint16_t>(kExtendedMaxExponent | sign)};
    }
    if (e == 0) {
        if (fraction == 0) return Zero(negative);
        const int shift = std::countl_zero(fraction);
        // The value is fraction * 2^-1074, which the wider exponent range holds as a normal
        // number: fraction 1 gives shift 63 and exponent kExtendedBias - 1074.
        return {fraction << shift, static_cast<uint16_t>((kExtendedBias + 63 - 1074 - shift) | sign)};
    }
    return {kIntegerBit | fraction << 11, static_cast<uint16_t>((e - 1023 + kExtendedBias) | sign)};
}

double ToDouble(Float80 x) noexcept {
    const uint64_t sign = static_cast<uint64_t>(IsNegative(x)) << 63;
    uint64_t bits = 0;
    switch (Classify(x)) {
        case Kind::kUnsupported: bits = 0xFFF8000000000000u; break;
        // The low 11 payload bits are dropped; the quiet bit set here keeps the fraction nonzero,
        // as a zero one would read as infinity.
        case Kind::kNaN: bits = sign | 0x7FF8000000000000u | ((x.significand >> 11) & 0xFFFFFFFFFFFFFu); break;
        case Kind::kInfinity: bits = sign | 0x7FF0000000000000u; break;
        case Kind::kZero: bits = sign; break;
        case Kind::kFinite: {
            // Normalized needs a nonzero significand, which kFinite guarantees.
            const Unpacked u = Normalized(Unpack(x));
            bits = RoundPackDouble(u.negative, u.exponent, u.significand);
            break;
        }
    }
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

// The sign is ignored, and x must be below 2^64: from there on the significand would come back
// unscaled.
uint64_t RoundToUInt64(Float80 x) noexcept {
    const int e = BiasedExponent(x);
    if (e == 0) return 0;  // zero, or far below one half
    const int k = e - kExtendedBias;
    if (k >= 63) return x.significand;  // an integer already
    return RoundPackUInt64(x.significand, k);
}

}  // namespace pirwen::soft

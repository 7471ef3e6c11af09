// Helpers shared by the core's tests.
#pragma once

#include <bit>
#include <cassert>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "extended_text.h"
#include "pirwen/number_text.h"

namespace pirwen::test {

// Sets the decimal separator for one scope.
class SeparatorScope {
public:
    explicit SeparatorScope(char separator) : saved_(DecimalSeparator()) {
        SetDecimalSeparator(separator);
    }
    ~SeparatorScope() { SetDecimalSeparator(saved_); }

private:
    char saved_;
};

// True when a and b have the same encoding (so +0 and -0 differ).
inline bool SameBits(Extended a, Extended b) {
    const ExtendedBits x = Decompose(a), y = Decompose(b);
    return x.significand == y.significand && x.biasedExponent == y.biasedExponent &&
           x.negative == y.negative;
}

// significand * 2^exponent, built from its bits without any arithmetic. The
// value must be an extended value: no bit may be lost below the subnormals.
inline Extended Exact(std::uint64_t significand, int exponent, bool negative = false) {
    if (significand == 0) return Compose({0, 0, negative});
    const int shift = std::countl_zero(significand);
    significand <<= shift;
    int biased = exponent - shift + 63 + kExtendedBias;
    if (biased <= 0) {
        const int down = 1 - biased;
        assert(down < 64 && (significand & ((std::uint64_t{1} << down) - 1)) == 0);
        significand >>= down;
        biased = 0;
    }
    assert(biased < kExtendedMaxExponent);
    return Compose({significand, static_cast<std::uint16_t>(biased), negative});
}

// An integer of up to 64 bits, exactly.
inline Extended Integer(std::int64_t n) {
    return n < 0 ? Exact(0 - static_cast<std::uint64_t>(n), 0, true) : Exact(static_cast<std::uint64_t>(n), 0);
}

inline const Extended kLargestExtended = Compose({~std::uint64_t{0}, kExtendedMaxExponent - 1, false});
inline const Extended kSmallestNormalExtended = Compose({std::uint64_t{1} << 63, 1, false});
inline const Extended kSmallestSubnormalExtended = Compose({1, 0, false});
inline const Extended kQuietNaN = Compose({0xC000000000000000u, kExtendedMaxExponent, false});

// The encoding, for messages: sign and exponent, then the significand, in hex.
inline std::string Describe(Extended x) {
    const ExtendedBits bits = Decompose(x);
    return Hex(soft::Float80{bits.significand,
                             static_cast<std::uint16_t>(bits.biasedExponent | (bits.negative ? 0x8000 : 0))});
}

inline std::string NotANumberMessage(const std::string& text) {
    return "'" + text + "' is not a valid floating point value";
}

}  // namespace pirwen::test

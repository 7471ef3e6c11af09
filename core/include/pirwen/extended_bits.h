// The x87 extended format's fields, as every layer and its callers name
// them: the sign, the 15-bit biased exponent and the 64-bit significand with
// its explicit integer bit.
#pragma once

#include <cstdint>

namespace pirwen {

struct ExtendedBits {
    std::uint64_t significand;
    std::uint16_t biasedExponent;  // 0 .. kExtendedMaxExponent
    bool negative;
};

inline constexpr int kExtendedBias = 16383;
// The largest biased exponent, all ones: infinities and NaNs. Also the
// exponent's mask in the word that holds the sign above it.
inline constexpr std::uint16_t kExtendedMaxExponent = 0x7FFF;

}  // namespace pirwen

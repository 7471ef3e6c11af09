// The scaling by powers of ten that reading and writing share, inline so that
// the compiler keeps the value in registers through the three steps.
#pragma once

#include "pirwen/extended.h"

namespace pirwen {
inline namespace PIRWEN_PATH {
namespace pow10 {

#include "pow10_tables.inc"

// |k| from which the scaling leaves the tables: 10 * 512.
inline constexpr int kScaleLimit = 5120;

// Multiplies (k > 0) or divides (k < 0) by 10^|k| in up to three rounded
// steps: 10^(n mod 32), 10^(32 * ((n / 32) mod 16)), 10^(512 * (n / 512)).
inline Extended Scale(Extended value, int k) noexcept {
    if (k == 0) return value;
    if (k >= kScaleLimit) return kExtendedInfinity;
    if (k <= -kScaleLimit) return kExtendedZero;
    const bool divide = k < 0;
    const unsigned n = divide ? static_cast<unsigned>(-k) : static_cast<unsigned>(k);
    // 1. the low table: 10^(n mod 32), exact up to 10^27
    Extended v = divide ? Div(value, kLowPowers[n % 32]) : Mul(value, kLowPowers[n % 32]);
    // 2. the middle table: 10^(32 * ((n / 32) mod 16))
    if (const unsigned j = (n / 32) % 16; j != 0)
        v = divide ? Div(v, kMiddlePowers[j]) : Mul(v, kMiddlePowers[j]);
    // 3. the high table: 10^(512 * (n / 512))
    if (const unsigned m = n / 512; m != 0)
        v = divide ? Div(v, kHighPowers[m]) : Mul(v, kHighPowers[m]);
    return v;
}

}  // namespace pow10
}  // namespace PIRWEN_PATH
}  // namespace pirwen

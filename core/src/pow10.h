// The scaling by powers of ten that reading and writing share, inline so that
// the compiler keeps the value in registers through the three steps.
#pragma once

#include <array>
#include <cstddef>

#include "pirwen/extended.h"

namespace pirwen {
inline namespace PIRWEN_PATH {
namespace pow10 {

#include "pow10_tables.inc"

// The tables as divisors, for the negative powers.
template <std::size_t N>
constexpr std::array<Divisor, N> Divisors(const Extended (&powers)[N]) noexcept {
    std::array<Divisor, N> divisors{};
    for (std::size_t i = 0; i < N; ++i) divisors[i] = MakeDivisor(powers[i]);
    return divisors;
}
inline constexpr auto kLowDivisors = Divisors(kLowPowers);
inline constexpr auto kMiddleDivisors = Divisors(kMiddlePowers);
inline constexpr auto kHighDivisors = Divisors(kHighPowers);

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
    Extended v = divide ? Div(value, kLowDivisors[n % 32]) : Mul(value, kLowPowers[n % 32]);
    // 2. the middle table: 10^(32 * ((n / 32) mod 16))
    if (const unsigned j = (n / 32) % 16; j != 0)
        v = divide ? Div(v, kMiddleDivisors[j]) : Mul(v, kMiddlePowers[j]);
    // 3. the high table: 10^(512 * (n / 512))
    if (const unsigned m = n / 512; m != 0)
        v = divide ? Div(v, kHighDivisors[m]) : Mul(v, kHighPowers[m]);
    return v;
}

}  // namespace pow10
}  // namespace PIRWEN_PATH
}  // namespace pirwen

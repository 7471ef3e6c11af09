#include <cassert>

#include "pirwen/number_text.h"

namespace pirwen {
namespace {
#include "pow10_tables.inc"
static_assert(std::size(kLowPowers) == kLowPowerCount);
static_assert(std::size(kMiddlePowers) == kMiddlePowerCount);
static_assert(std::size(kHighPowers) == kHighPowerCount);

// |k| from which the scaling leaves the tables: 10 * 512.
constexpr int kScaleLimit = 5120;
}  // namespace

Extended LowPowerOfTen(int i) noexcept {
    assert(i >= 0 && i < kLowPowerCount);
    return kLowPowers[i];
}

Extended MiddlePowerOfTen(int j) noexcept {
    assert(j >= 1 && j < kMiddlePowerCount);
    return kMiddlePowers[j];
}

Extended HighPowerOfTen(int m) noexcept {
    assert(m >= 1 && m < kHighPowerCount);
    return kHighPowers[m];
}

Extended ScaleByPowerOfTen(Extended value, int k) noexcept {
    if (k == 0) return value;
    if (k >= kScaleLimit) return __builtin_infl();
    if (k <= -kScaleLimit) return 0.0L;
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

}  // namespace pirwen

/*
 * Reads single powers of ten out of the shared tables by index and gives the inline scaling an
 * out-of-line form that can be called.
 */
#include <cassert>

#include "pirwen/number_text.h"
#include "pow10.h"

namespace pirwen {
inline namespace PIRWEN_PATH {
static_assert(std::size(pow10::kLowPowers) == kLowPowerCount);
static_assert(std::size(pow10::kMiddlePowers) == kMiddlePowerCount);
static_assert(std::size(pow10::kHighPowers) == kHighPowerCount);

Extended LowPowerOfTen(int i) noexcept {
    assert(i >= 0 && i < kLowPowerCount);
    return pow10::kLowPowers[i];
}

Extended MiddlePowerOfTen(int j) noexcept {
    // Index 0 would mean 10^0, a step that Scale skips, so the middle and high tables are read
    // from 1 on.
    assert(j >= 1 && j < kMiddlePowerCount);
    return pow10::kMiddlePowers[j];
}

Extended HighPowerOfTen(int m) noexcept {
    assert(m >= 1 && m < kHighPowerCount);
    return pow10::kHighPowers[m];
}

Extended ScaleByPowerOfTen(Extended value, int k) noexcept { return pow10::Scale(value, k); }

}  // namespace PIRWEN_PATH
}  // namespace pirwen

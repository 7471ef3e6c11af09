// Reading and writing numbers as display text, and the decimal scaling that
// both share.
#pragma once

#include <string>
#include <string_view>

#include "pirwen/extended.h"

namespace pirwen {
inline namespace PIRWEN_PATH {

// The process-wide decimal separator ('.' until set). Each conversion reads
// it once at its start.
char DecimalSeparator() noexcept;
void SetDecimalSeparator(char separator) noexcept;

// Multiplies (k > 0) or divides (k < 0) value by 10^|k| in up to three
// rounded steps, with the powers 10^(k mod 32), 10^(32 * ((k / 32) mod 16))
// and 10^(512 * (k / 512)), in that order. k >= 5120 gives +infinity and
// k <= -5120 gives zero, whatever the value.
Extended ScaleByPowerOfTen(Extended value, int k) noexcept;

// Reads display text as a number: optional spaces, an optional sign, digits
// with an optional decimal separator, an optional exponent, optional spaces.
// Raises EConvertError, carrying the whole text, for anything else and for a
// value beyond the extended range.
Extended ParseNumber(std::string_view text);

// Writes a value with at most 15 significant digits, positional from 0.0001 up
// to 15 integer digits and scientific outside. Never fails.
std::string FormatNumber(Extended value);

// The three power-of-ten tables behind ScaleByPowerOfTen.
inline constexpr int kLowPowerCount = 32;    // 10^0 .. 10^31
inline constexpr int kMiddlePowerCount = 16; // 10^(32 j), j = 1 .. 15 in use
inline constexpr int kHighPowerCount = 10;   // 10^(512 m), m = 1 .. 9 in use
Extended LowPowerOfTen(int i) noexcept;      // 10^i, 0 <= i < 32
Extended MiddlePowerOfTen(int j) noexcept;   // 10^(32 j), 1 <= j <= 15
Extended HighPowerOfTen(int m) noexcept;     // 10^(512 m), 1 <= m <= 9

}  // namespace PIRWEN_PATH
}  // namespace pirwen

// The one layer through which all 80-bit extended arithmetic of the calculator
// goes: the x87 format and its operations (64-bit significand, round to
// nearest with ties to even, gradual underflow, every exception masked),
// computed in integer code (soft_extended.h). No floating-point
// instruction takes part, so the host's floating-point state and the
// processor's own unit do not change a bit of any result.
//
// Faults are found by testing operands and values before anything is stored
// (zero divisors, negative square-root operands, the double store limit).
#pragma once

#include <cstdint>

#include "pirwen/errors.h"
#include "pirwen/extended_bits.h"
#include "pirwen/extended_path.h"

// Extended, PIRWEN_EXTENDED_CONSTANT and the operations, each rounded once.
#include "pirwen/extended_layer.h"

namespace pirwen {
inline namespace PIRWEN_PATH {

// --- Named constants -------------------------------------------------------

inline constexpr Extended kExtendedZero = PIRWEN_EXTENDED_CONSTANT(0x0000, 0x0000000000000000u);
inline constexpr Extended kExtendedOne = PIRWEN_EXTENDED_CONSTANT(0x3FFF, 0x8000000000000000u);
inline constexpr Extended kExtendedHundred = PIRWEN_EXTENDED_CONSTANT(0x4005, 0xC800000000000000u);
inline constexpr Extended kExtendedInfinity = PIRWEN_EXTENDED_CONSTANT(0x7FFF, 0x8000000000000000u);

// --- The store into a double register -------------------------------------

// Magnitudes from 2^1024 - 2^970 (the midpoint between the largest double and
// 2^1024, which itself rounds up) do not fit a double.
inline constexpr Extended kDoubleStoreLimit = PIRWEN_EXTENDED_CONSTANT(0x43FE, 0xFFFFFFFFFFFFFC00u);

// Rounds x to a double, nearest with ties to even, with gradual underflow.
// Raises EOverflow before anything is written when x is too large.
inline double StoreDouble(Extended x) {
    if (!Less(Abs(x), kDoubleStoreLimit)) throw EOverflow();
    return RoundToDouble(x);
}

}  // namespace PIRWEN_PATH
}  // namespace pirwen

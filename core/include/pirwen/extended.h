// The one layer through which all 80-bit extended arithmetic of the calculator
// goes. Every rounding and every fault test of the core is in this file, or,
// on the portable path, in soft_extended.cpp behind it.
//
// Two paths compute the same bits. Where long double is the x87 format and
// GNU inline assembly is at hand (GCC, Clang or MinGW on x86), the x87 unit
// does the arithmetic, for the duration of each conversion and key under
// control word 0x037F: 64-bit significand, round to nearest with ties to
// even, all six exceptions masked. Everywhere else, or with
// PIRWEN_PORTABLE_EXTENDED, Extended is a value type of the program's own
// and the same semantics are carried out in integer arithmetic.
//
// Faults are not taken from the hardware on either path; they are found by
// testing operands and values before anything is stored (zero divisors,
// negative square-root operands, the double store limit).
#pragma once

#include <cstdint>
#include <cstring>
#include <limits>

#include "pirwen/errors.h"
#include "pirwen/extended_path.h"
#include "pirwen/soft_extended.h"

namespace pirwen {
inline namespace PIRWEN_PATH {

// --- Bit layout ------------------------------------------------------------

// The x87 encoding: sign and 15-bit biased exponent, 64-bit significand with
// an explicit integer bit.
struct ExtendedBits {
    std::uint64_t significand;
    std::uint16_t biasedExponent;  // 0 .. 32767
    bool negative;
};

inline constexpr int kExtendedBias = 16383;
inline constexpr std::uint16_t kExtendedMaxExponent = 32767;

#if defined(PIRWEN_X87_EXTENDED)

using Extended = long double;
static_assert(std::numeric_limits<Extended>::digits == 64,
              "Extended must be the x87 80-bit format with a 64-bit significand");

// An extended constant, written both as a hexadecimal literal, which the x87
// path takes, and as its bits, which the portable path takes.
#define PIRWEN_EXTENDED_CONSTANT(literal, signExponent, significand) (literal)

// --- Floating-point environment -------------------------------------------

// Loads the calculator's x87 control word for its lifetime and puts the
// caller's word back on every exit, exceptions included.
//
// The exception flags raised meanwhile are cleared only when the caller's
// word unmasks one of them: such a flag would make the caller's next x87
// instruction trap. Flags that the caller's word masks are harmless and are
// left, because fnclex serializes the unit and costs more than a short
// conversion. Under the calculator's own word, which masks all six, the
// guard costs one fnstcw and a compare.
class FpuGuard {
public:
    static constexpr std::uint16_t kControlWord = 0x037F;
    static constexpr std::uint16_t kExceptionBits = 0x003F;  // IE DE ZE OE UE PE

    FpuGuard() noexcept {
        __asm__ volatile("fnstcw %0" : "=m"(saved_));
        if (saved_ != kControlWord) {
            const std::uint16_t cw = kControlWord;
            __asm__ volatile("fldcw %0" : : "m"(cw));
        }
    }
    ~FpuGuard() {
        if (saved_ == kControlWord) return;
        if (CurrentStatusWord() & ~saved_ & kExceptionBits) __asm__ volatile("fnclex");
        __asm__ volatile("fldcw %0" : : "m"(saved_));
    }
    FpuGuard(const FpuGuard&) = delete;
    FpuGuard& operator=(const FpuGuard&) = delete;

    static std::uint16_t CurrentControlWord() noexcept {
        std::uint16_t cw;
        __asm__ volatile("fnstcw %0" : "=m"(cw));
        return cw;
    }
    static std::uint16_t CurrentStatusWord() noexcept {
        std::uint16_t sw;
        __asm__ volatile("fnstsw %0" : "=m"(sw));
        return sw;
    }

private:
    std::uint16_t saved_{};  // written by fnstcw
};

// --- Operations, each rounded once to a 64-bit significand -----------------

inline Extended Add(Extended a, Extended b) noexcept { return a + b; }
inline Extended Sub(Extended a, Extended b) noexcept { return a - b; }
inline Extended Mul(Extended a, Extended b) noexcept { return a * b; }
inline Extended Div(Extended a, Extended b) noexcept { return a / b; }
inline Extended Neg(Extended a) noexcept { return -a; }
inline Extended Abs(Extended a) noexcept { return __builtin_fabsl(a); }
inline Extended Sqrt(Extended a) noexcept { return __builtin_sqrtl(a); }

// Ordered comparisons: false whenever either operand is a NaN.
inline bool Less(Extended a, Extended b) noexcept { return a < b; }
inline bool Equal(Extended a, Extended b) noexcept { return a == b; }

// Exact: every double is an extended value.
inline Extended Widen(double d) noexcept { return static_cast<Extended>(d); }
inline Extended FromUInt64(std::uint64_t v) noexcept { return static_cast<Extended>(v); }
// A digit's value, 0 .. 9.
inline Extended FromSmallInt(int v) noexcept { return static_cast<Extended>(v); }

inline bool IsInfinite(Extended a) noexcept { return __builtin_isinf(a); }

// Rounds x to a double, nearest with ties to even, with gradual underflow:
// fstp m64, one rounding, subnormals included.
inline double RoundToDouble(Extended x) noexcept { return static_cast<double>(x); }

inline ExtendedBits Decompose(Extended x) noexcept {
    unsigned char raw[sizeof(Extended)];
    std::memcpy(raw, &x, sizeof raw);
    ExtendedBits bits;
    std::uint16_t signExp;
    std::memcpy(&bits.significand, raw, 8);
    std::memcpy(&signExp, raw + 8, 2);
    bits.biasedExponent = signExp & 0x7FFF;
    bits.negative = (signExp & 0x8000) != 0;
    return bits;
}

inline Extended Compose(ExtendedBits bits) noexcept {
    unsigned char raw[sizeof(Extended)] = {};
    const std::uint16_t signExp =
        static_cast<std::uint16_t>((bits.biasedExponent & 0x7FFF) | (bits.negative ? 0x8000 : 0));
    std::memcpy(raw, &bits.significand, 8);
    std::memcpy(raw + 8, &signExp, 2);
    Extended x;
    std::memcpy(&x, raw, sizeof raw);
    return x;
}

// Rounds 0 <= x < 2^64 to an integer, nearest with ties to even. Below 2^63
// the x87 integer store does it under the calculator's rounding mode; the one
// value there that rounds to 2^63 (2^63 - 1/2, a tie) stores the "integer
// indefinite" 0x8000000000000000, which is 2^63 read as unsigned. From 2^63
// on every extended value is an integer with exponent 63, its significand.
inline std::uint64_t RoundToUInt64(Extended x) noexcept {
    if (x >= 0x1p63L) return Decompose(x).significand;
    std::int64_t rounded;
    __asm__("fistpll %0" : "=m"(rounded) : "t"(x) : "st");
    return static_cast<std::uint64_t>(rounded);
}

#else  // the portable path

using Extended = soft::Float80;

#define PIRWEN_EXTENDED_CONSTANT(literal, signExponent, significand) \
    (::pirwen::soft::Float80{(significand), (signExponent)})

// The x87 unit is not used, so there is no control word to load.
class FpuGuard {
public:
    FpuGuard() noexcept {}
    FpuGuard(const FpuGuard&) = delete;
    FpuGuard& operator=(const FpuGuard&) = delete;
};

inline Extended Add(Extended a, Extended b) noexcept { return soft::Add(a, b); }
inline Extended Sub(Extended a, Extended b) noexcept { return soft::Sub(a, b); }
inline Extended Mul(Extended a, Extended b) noexcept { return soft::Mul(a, b); }
inline Extended Div(Extended a, Extended b) noexcept { return soft::Div(a, b); }
inline Extended Neg(Extended a) noexcept { return soft::Neg(a); }
inline Extended Abs(Extended a) noexcept { return soft::Abs(a); }
inline Extended Sqrt(Extended a) noexcept { return soft::Sqrt(a); }

inline bool Less(Extended a, Extended b) noexcept { return soft::Compare(a, b) == soft::Ordering::kLess; }
inline bool Equal(Extended a, Extended b) noexcept { return soft::Compare(a, b) == soft::Ordering::kEqual; }

inline Extended Widen(double d) noexcept { return soft::FromDouble(d); }
inline Extended FromUInt64(std::uint64_t v) noexcept { return soft::FromUInt64(v); }
inline Extended FromSmallInt(int v) noexcept { return soft::FromUInt64(static_cast<std::uint64_t>(v)); }

inline bool IsInfinite(Extended a) noexcept {
    return (a.signExponent & soft::kExponentMask) == kExtendedMaxExponent && a.significand == 0x8000000000000000u;
}

inline double RoundToDouble(Extended x) noexcept { return soft::ToDouble(x); }

inline ExtendedBits Decompose(Extended x) noexcept {
    return {x.significand, static_cast<std::uint16_t>(x.signExponent & soft::kExponentMask),
            (x.signExponent & soft::kSignBit) != 0};
}

inline Extended Compose(ExtendedBits bits) noexcept {
    return {bits.significand,
            static_cast<std::uint16_t>((bits.biasedExponent & 0x7FFF) | (bits.negative ? soft::kSignBit : 0))};
}

inline std::uint64_t RoundToUInt64(Extended x) noexcept { return soft::RoundToUInt64(x); }

#endif

// --- Named constants -------------------------------------------------------

inline constexpr Extended kExtendedZero = PIRWEN_EXTENDED_CONSTANT(0x0p0L, 0x0000, 0x0000000000000000u);
inline constexpr Extended kExtendedOne = PIRWEN_EXTENDED_CONSTANT(0x1p0L, 0x3FFF, 0x8000000000000000u);
inline constexpr Extended kExtendedTen = PIRWEN_EXTENDED_CONSTANT(0xAp0L, 0x4002, 0xA000000000000000u);
inline constexpr Extended kExtendedHundred = PIRWEN_EXTENDED_CONSTANT(0x64p0L, 0x4005, 0xC800000000000000u);
inline constexpr Extended kExtendedInfinity =
    PIRWEN_EXTENDED_CONSTANT(__builtin_infl(), 0x7FFF, 0x8000000000000000u);

// --- The store into a double register -------------------------------------

// Magnitudes from 2^1024 - 2^970 (the midpoint between the largest double and
// 2^1024, which itself rounds up) do not fit a double.
inline constexpr Extended kDoubleStoreLimit =
    PIRWEN_EXTENDED_CONSTANT(0x1.fffffffffffffp1023L + 0x1p970L, 0x43FE, 0xFFFFFFFFFFFFFC00u);

// Rounds x to a double, nearest with ties to even, with gradual underflow.
// Raises EOverflow before anything is written when x is too large.
inline double StoreDouble(Extended x) {
    if (!Less(Abs(x), kDoubleStoreLimit)) throw EOverflow();
    return RoundToDouble(x);
}

}  // namespace PIRWEN_PATH
}  // namespace pirwen

// The x87 unit itself, on values given by their 80-bit encodings: the
// independent reference of the integer arithmetic on x86, for the tests and
// for the benchmarks' x87 core (bench/x87/pirwen/extended_layer.h). Callers
// load the calculator's control word 0x037F first.
#pragma once

#include <cstdint>
#include <cstring>

#include "pirwen/soft/float80.h"

namespace pirwen::test::unit {

using soft::Float80;

// A long double's bytes: the x87 format's 10 (the significand, then the sign
// and exponent), and the padding.
struct LongDoubleImage {
    std::uint64_t significand;
    std::uint16_t signExponent;
    std::uint16_t padding[(sizeof(long double) - 10) / 2];
};
static_assert(sizeof(LongDoubleImage) == sizeof(long double), "long double must be the x87 80-bit format");

// A constant expression, so that constants are built from their bits.
constexpr long double Load(Float80 x) {
    return __builtin_bit_cast(long double, LongDoubleImage{x.significand, x.signExponent, {}});
}

inline Float80 Store(long double v) {
    Float80 x;
    std::memcpy(&x.significand, &v, 8);
    std::memcpy(&x.signExponent, reinterpret_cast<const char*>(&v) + 8, 2);
    return x;
}

inline std::uint16_t ControlWord() {
    std::uint16_t cw;
    __asm__ volatile("fnstcw %0" : "=m"(cw));
    return cw;
}

inline void LoadControlWord(std::uint16_t cw) { __asm__ volatile("fldcw %0" : : "m"(cw)); }

// Rounds 0 <= x < 2^64 to an integer, nearest with ties to even. Below 2^63
// the integer store does it under the control word's rounding; the one
// value there that rounds to 2^63 (2^63 - 1/2, a tie) stores the "integer
// indefinite" 0x8000000000000000, which is 2^63 read as unsigned. From 2^63
// on every extended value is an integer with exponent 63, its significand.
inline std::uint64_t RoundToUInt64(long double x) {
    if (x >= 0x1p63L) return Store(x).significand;
    std::int64_t rounded;
    __asm__("fistpll %0" : "=m"(rounded) : "t"(x) : "st");
    return static_cast<std::uint64_t>(rounded);
}

inline long double Root(long double v) {
    __asm__("fsqrt" : "+t"(v));
    return v;
}

inline std::uint64_t DoubleBits(double d) {
    std::uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    return bits;
}

// --- On encodings --------------------------------------------------------

inline Float80 Add(Float80 a, Float80 b) { return Store(Load(a) + Load(b)); }
inline Float80 Sub(Float80 a, Float80 b) { return Store(Load(a) - Load(b)); }
inline Float80 Mul(Float80 a, Float80 b) { return Store(Load(a) * Load(b)); }
inline Float80 Div(Float80 a, Float80 b) { return Store(Load(a) / Load(b)); }
inline Float80 Sqrt(Float80 a) { return Store(Root(Load(a))); }

inline soft::Ordering Compare(Float80 a, Float80 b) {
    const long double x = Load(a), y = Load(b);
    if (__builtin_isunordered(x, y)) return soft::Ordering::kUnordered;
    if (x < y) return soft::Ordering::kLess;
    return x == y ? soft::Ordering::kEqual : soft::Ordering::kGreater;
}

// fstp m64, as bits.
inline std::uint64_t ToDouble(Float80 a) {
    const volatile double d = static_cast<double>(Load(a));
    return DoubleBits(d);
}

inline Float80 FromDouble(std::uint64_t bits) {
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return Store(static_cast<long double>(d));
}

inline Float80 FromUInt64(std::uint64_t v) { return Store(static_cast<long double>(v)); }

inline std::uint64_t RoundToUInt64(Float80 a) { return RoundToUInt64(Load(a)); }

}  // namespace pirwen::test::unit

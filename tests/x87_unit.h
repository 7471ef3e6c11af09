// The x87 unit itself, on operands given by their 80-bit encodings: the
// independent reference of the integer arithmetic on x86. Callers load the
// calculator's control word 0x037F first.
#pragma once

#include <cstdint>
#include <cstring>

#include "pirwen/soft_extended.h"

namespace pirwen::test::unit {

using soft::Float80;

inline long double Load(Float80 x) {
    long double v = 0;
    std::memcpy(&v, &x.significand, 8);
    std::memcpy(reinterpret_cast<char*>(&v) + 8, &x.signExponent, 2);
    return v;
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

inline Float80 Add(Float80 a, Float80 b) { return Store(Load(a) + Load(b)); }
inline Float80 Sub(Float80 a, Float80 b) { return Store(Load(a) - Load(b)); }
inline Float80 Mul(Float80 a, Float80 b) { return Store(Load(a) * Load(b)); }
inline Float80 Div(Float80 a, Float80 b) { return Store(Load(a) / Load(b)); }

inline Float80 Sqrt(Float80 a) {
    long double v = Load(a);
    __asm__("fsqrt" : "+t"(v));
    return Store(v);
}

inline soft::Ordering Compare(Float80 a, Float80 b) {
    const long double x = Load(a), y = Load(b);
    if (__builtin_isunordered(x, y)) return soft::Ordering::kUnordered;
    if (x < y) return soft::Ordering::kLess;
    return x == y ? soft::Ordering::kEqual : soft::Ordering::kGreater;
}

inline std::uint64_t DoubleBits(double d) {
    std::uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    return bits;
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

// As the x87 path does it: below 2^63 the integer store under the control
// word's rounding; from 2^63 on, the significand.
inline std::uint64_t RoundToUInt64(Float80 a) {
    const long double x = Load(a);
    if (x >= 0x1p63L) return a.significand;
    std::int64_t rounded;
    __asm__("fistpll %0" : "=m"(rounded) : "t"(x) : "st");
    return static_cast<std::uint64_t>(rounded);
}

}  // namespace pirwen::test::unit

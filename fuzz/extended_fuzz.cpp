// The portable extended arithmetic against the x87 unit on fuzzed operands:
// the first byte chooses the operation, the next twenty are two 80-bit
// encodings (significand, then sign and exponent, little-endian). Any bit of
// difference aborts.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "pirwen/soft_extended.h"

namespace {

using pirwen::soft::Float80;

long double Load(Float80 x) {
    long double v = 0;
    std::memcpy(&v, &x.significand, 8);
    std::memcpy(reinterpret_cast<char*>(&v) + 8, &x.signExponent, 2);
    return v;
}

Float80 Store(long double v) {
    Float80 x;
    std::memcpy(&x.significand, &v, 8);
    std::memcpy(&x.signExponent, reinterpret_cast<const char*>(&v) + 8, 2);
    return x;
}

Float80 Read(const std::uint8_t* p) {
    Float80 x;
    std::memcpy(&x.significand, p, 8);
    std::memcpy(&x.signExponent, p + 8, 2);
    return x;
}

void Same(Float80 mine, Float80 unit) {
    if (!(mine == unit)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 21) return 0;
    const std::uint16_t cw = 0x037F;  // the calculator's control word
    __asm__ volatile("fldcw %0" : : "m"(cw));
    const Float80 a = Read(data + 1), b = Read(data + 11);
    const long double x = Load(a), y = Load(b);
    switch (data[0] % 8) {
        case 0: Same(pirwen::soft::Add(a, b), Store(x + y)); break;
        case 1: Same(pirwen::soft::Sub(a, b), Store(x - y)); break;
        case 2: Same(pirwen::soft::Mul(a, b), Store(x * y)); break;
        case 3: Same(pirwen::soft::Div(a, b), Store(x / y)); break;
        case 4: {
            long double root = x;
            __asm__("fsqrt" : "+t"(root));
            Same(pirwen::soft::Sqrt(a), Store(root));
            break;
        }
        case 5: {
            const auto o = pirwen::soft::Compare(a, b);
            const auto unit = __builtin_isunordered(x, y) ? pirwen::soft::Ordering::kUnordered
                              : x < y                      ? pirwen::soft::Ordering::kLess
                              : x == y                     ? pirwen::soft::Ordering::kEqual
                                                           : pirwen::soft::Ordering::kGreater;
            if (o != unit) std::abort();
            break;
        }
        case 6: {
            const volatile double unit = static_cast<double>(x);
            const double mine = pirwen::soft::ToDouble(a), copy = unit;
            if (std::memcmp(&mine, &copy, sizeof mine) != 0) std::abort();
            break;
        }
        default: {
            double d;
            std::memcpy(&d, data + 1, sizeof d);
            Same(pirwen::soft::FromDouble(d), Store(static_cast<long double>(d)));
            break;
        }
    }
    return 0;
}

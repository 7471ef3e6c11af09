// The integer extended arithmetic against the x87 unit on fuzzed operands:
// the first byte chooses the operation, the next twenty are two 80-bit
// encodings (significand, then sign and exponent, little-endian). Any bit of
// difference aborts.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "pirwen/soft_extended.h"
#include "x87_unit.h"

namespace {

using pirwen::soft::Float80;
namespace unit = pirwen::test::unit;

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
    unit::LoadControlWord(0x037F);  // the calculator's control word
    const Float80 a = Read(data + 1), b = Read(data + 11);
    switch (data[0] % 10) {
        case 0: Same(pirwen::soft::Add(a, b), unit::Add(a, b)); break;
        case 1: Same(pirwen::soft::Sub(a, b), unit::Sub(a, b)); break;
        case 2: Same(pirwen::soft::Mul(a, b), unit::Mul(a, b)); break;
        case 3: Same(pirwen::soft::Div(a, b), unit::Div(a, b)); break;
        case 4: Same(pirwen::soft::Sqrt(a), unit::Sqrt(a)); break;
        case 8: Same(pirwen::soft::Div(a, pirwen::soft::MakeDivisor(b)), unit::Div(a, b)); break;
        case 9: {  // the step of reading a digit, the digit from b's first byte
            const unsigned digit = data[11] % 10;
            Same(pirwen::soft::MulTenAdd(a, digit),
                 unit::Add(unit::Mul(a, unit::FromUInt64(10)), unit::FromUInt64(digit)));
            break;
        }
        case 5:
            if (pirwen::soft::Compare(a, b) != unit::Compare(a, b)) std::abort();
            break;
        case 6:
            if (unit::DoubleBits(pirwen::soft::ToDouble(a)) != unit::ToDouble(a)) std::abort();
            break;
        default: {
            std::uint64_t bits;
            std::memcpy(&bits, data + 1, sizeof bits);
            double d;
            std::memcpy(&d, &bits, sizeof d);
            Same(pirwen::soft::FromDouble(d), unit::FromDouble(bits));
            break;
        }
    }
    return 0;
}

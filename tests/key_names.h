// The key names of the key tapes and of the golden vectors, as literals: the
// caption of each key, and the spelled names sqrt and neg beside x½ and ±.
#pragma once

#include "pirwen/calc_core.h"

namespace pirwen::test {

struct KeyName {
    const char* name;
    TCalcKey key;
};

inline constexpr KeyName kKeyNames[] = {
    {"1", TCalcKey::ckDigit1},     {"2", TCalcKey::ckDigit2},        {"3", TCalcKey::ckDigit3},
    {"4", TCalcKey::ckDigit4},     {"5", TCalcKey::ckDigit5},        {"6", TCalcKey::ckDigit6},
    {"7", TCalcKey::ckDigit7},     {"8", TCalcKey::ckDigit8},        {"9", TCalcKey::ckDigit9},
    {"0", TCalcKey::ckDigit0},     {".", TCalcKey::ckPoint},         {"=", TCalcKey::ckEquals},
    {"/", TCalcKey::ckDivide},     {"*", TCalcKey::ckMultiply},      {"-", TCalcKey::ckSubtract},
    {"+", TCalcKey::ckAdd},        {"clear", TCalcKey::ckClear},     {"1/x", TCalcKey::ckReciprocal},
    {"x2", TCalcKey::ckSquare},    {"sqrt", TCalcKey::ckSquareRoot}, {"x\xC2\xBD", TCalcKey::ckSquareRoot},
    {"%", TCalcKey::ckPercent},    {"neg", TCalcKey::ckNegate},      {"\xC2\xB1", TCalcKey::ckNegate},
};

}  // namespace pirwen::test

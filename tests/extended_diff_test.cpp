// The integer extended arithmetic against the x87 unit itself: every
// operation of the table, the same operands through both, every bit of every
// result compared. The unit runs under the calculator's control word 0x037F.
//
// PIRWEN_DIFF_RANDOM sets how many random cases each operation gets (default
// 2000000; scripts/extended-diff-long.sh gives 10^8).
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "extended_operands.h"
#include "x87_reference.h"

namespace {

namespace unit = pirwen::test::unit;

// The word belongs to the thread, not to the test, so it is saved before loading and put back
// afterwards for whatever runs next. 0x037F means 64-bit precision, round to nearest and all
// exceptions masked. With less precision the unit would round differently, and with unmasked
// exceptions operands such as signaling NaNs would trap instead of giving a result to compare.
class UnitControlWord : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = unit::ControlWord();
        unit::LoadControlWord(0x037F);
    }
    void TearDown() override { unit::LoadControlWord(saved_); }

private:
    std::uint16_t saved_ = 0;
};

// The structured cases the unit decides, by operation. 920 operands (2 signs,
// 23 exponents, 20 significands); the rounding domain adds 66 exponents of 20
// significands. The unit decides all but the rounding to an integer outside
// 0 <= x < 2^64: of the 14 structured exponents below 2^64, exponent 0 gives
// 20 finite values with + and -0 with -, the other 13 give 13 normal
// significands each with +; and the 1320 of the rounding domain.
const std::map<std::string, std::uint64_t> kStructuredCases = {
    {"Add", 920 * 920},
    {"Sub", 920 * 920},
    {"Mul", 920 * 920},
    {"Div", 920 * 920},
    {"DivByReciprocal", 920 * 920},
    {"Compare", 920 * 920},
    {"Sqrt", 920 + 1320},
    {"ToDouble", 920 + 1320},
    {"RoundToUInt64", 20 + 1 + 13 * 13 + 1320},
    // The 920, and 2333 exponents of 20 significands from 2^59, every seventh.
    {"MulTenAdd", (920 + 2333 * 20) * 10},
    {"FromDouble", 2 * 9 * 9},
    {"FromUInt64", 6 + 64 * 4},
};

TEST_F(UnitControlWord, StructuredOperandsAgreeBitForBit) {
    const pirwen::test::X87Reference x87;
    pirwen::test::CheckStructured(x87, kStructuredCases);
}

TEST_F(UnitControlWord, RandomOperandsAgreeBitForBit) {
    const pirwen::test::X87Reference x87;
    pirwen::test::CheckRandom(x87, 0x2545F4914F6CDD1Du, pirwen::test::RandomCases("PIRWEN_DIFF_RANDOM", 2000000));
}

}  // namespace

// The integer extended arithmetic against the x87 unit itself: the same
// operands through both, every bit of every result compared. The unit runs
// under the calculator's control word 0x037F.
//
// PIRWEN_DIFF_RANDOM sets how many random cases each operation gets (default
// 2000000; scripts/extended-diff-long.sh gives 10^8).
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>

#include "extended_operands.h"
#include "x87_unit.h"

namespace {

using pirwen::soft::Float80;
using pirwen::test::Hex;
using pirwen::test::Tally;

namespace unit = pirwen::test::unit;
using unit::DoubleBits;

// 0 <= x < 2^64 and no NaN.
bool InRoundingDomain(Float80 x) {
    const long double v = unit::Load(x);
    return v >= 0 && v < 0x1p64L;
}

std::uint64_t RandomCases() {
    const char* n = std::getenv("PIRWEN_DIFF_RANDOM");
    return n != nullptr ? std::strtoull(n, nullptr, 10) : 2000000;
}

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


// The division by a divisor's reciprocal, which the scaling by negative
// powers of ten uses, against the unit's one division.
Float80 DivByReciprocal(Float80 a, Float80 b) { return pirwen::soft::Div(a, pirwen::soft::MakeDivisor(b)); }

// The step of reading a digit, against the unit's multiplication by ten and
// addition of the digit.
void CheckMulTenAdd(Float80 m, unsigned digit, Tally& tally) {
    const Float80 mine = pirwen::soft::MulTenAdd(m, digit);
    const Float80 unit = unit::Add(unit::Mul(m, unit::FromUInt64(10)), unit::FromUInt64(digit));
    tally.Check(mine == unit, [&] { return Hex(m) + " " + std::to_string(digit) + ": " + Hex(mine) + ", the unit " + Hex(unit); });
}

using Binary = Float80 (*)(Float80, Float80);
struct BinaryOperation {
    const char* name;
    Binary soft;
    Binary unit;
};
const BinaryOperation kBinary[] = {
    {"Add", pirwen::soft::Add, unit::Add},
    {"Sub", pirwen::soft::Sub, unit::Sub},
    {"Mul", pirwen::soft::Mul, unit::Mul},
    {"Div", pirwen::soft::Div, unit::Div},
    {"DivByReciprocal", DivByReciprocal, unit::Div},
};

void CheckBinary(const BinaryOperation& op, Float80 a, Float80 b, Tally& tally) {
    const Float80 mine = op.soft(a, b), unit = op.unit(a, b);
    tally.Check(mine == unit, [&] { return Hex(a) + " " + Hex(b) + ": " + Hex(mine) + ", the unit " + Hex(unit); });
}

void CheckCompare(Float80 a, Float80 b, Tally& tally) {
    const auto mine = pirwen::soft::Compare(a, b), unit = unit::Compare(a, b);
    tally.Check(mine == unit, [&] { return Hex(a) + " " + Hex(b) + ": " + std::to_string(static_cast<int>(mine)) +
                                  ", the unit " + std::to_string(static_cast<int>(unit)); });
}

void CheckUnary(Float80 a, Tally& sqrtTally, Tally& doubleTally, Tally& roundTally) {
    const Float80 root = pirwen::soft::Sqrt(a), unitRoot = unit::Sqrt(a);
    sqrtTally.Check(root == unitRoot, [&] { return Hex(a) + ": " + Hex(root) + ", the unit " + Hex(unitRoot); });
    const std::uint64_t d = DoubleBits(pirwen::soft::ToDouble(a)), unitD = unit::ToDouble(a);
    doubleTally.Check(d == unitD, [&] { return Hex(a) + ": " + std::to_string(d) + ", the unit " + std::to_string(unitD); });
    if (InRoundingDomain(a)) {
        const std::uint64_t n = pirwen::soft::RoundToUInt64(a), unitN = unit::RoundToUInt64(a);
        roundTally.Check(n == unitN, [&] { return Hex(a) + ": " + std::to_string(n) + ", the unit " + std::to_string(unitN); });
    }
}

// Double patterns: every exponent class crossed with fractions at the edges.
std::vector<std::uint64_t> DoublePatterns() {
    std::vector<std::uint64_t> patterns;
    for (std::uint64_t sign : {0ull, 1ull << 63})
        for (std::uint64_t e : {0ull, 1ull, 2ull, 1022ull, 1023ull, 1024ull, 2045ull, 2046ull, 2047ull})
            for (std::uint64_t f : {0ull, 1ull, 2ull, 0x8000000000000ull, 0x4000000000000ull, 0xFFFFFFFFFFFFFull,
                                    0x7FFFFFFFFFFFFull, 0x0000000000400ull, 0xAAAAAAAAAAAAAull})
                patterns.push_back(sign | e << 52 | f);
    return patterns;
}

std::vector<std::uint64_t> IntegerPatterns() {
    std::vector<std::uint64_t> patterns = {0, ~0ull, ~0ull - 1, 0xAAAAAAAAAAAAAAAAu, 10, 100};
    for (int i = 0; i < 64; ++i) {
        const std::uint64_t p = 1ull << i;
        patterns.insert(patterns.end(), {p, p - 1, p + 1, ~p});
    }
    return patterns;
}

TEST_F(UnitControlWord, StructuredOperandsAgreeBitForBit) {
    const std::vector<Float80> operands = pirwen::test::StructuredOperands();
    for (const BinaryOperation& op : kBinary) {
        Tally tally{op.name};
        for (Float80 a : operands)
            for (Float80 b : operands) CheckBinary(op, a, b, tally);
        EXPECT_EQ(tally.cases, operands.size() * operands.size()) << op.name;  // every pair, none skipped
        EXPECT_EQ(tally.mismatches, 0u) << op.name;
    }
    Tally compare{"Compare"};
    for (Float80 a : operands)
        for (Float80 b : operands) CheckCompare(a, b, compare);
    EXPECT_EQ(compare.mismatches, 0u);

    Tally root{"Sqrt"}, store{"ToDouble"}, round{"RoundToUInt64"};
    for (Float80 a : operands) CheckUnary(a, root, store, round);
    // The rounding domain, densely: every significand pattern from 2^-2 up to 2^64.
    for (int e = 16381; e <= 16383 + 63; ++e)
        for (std::uint64_t s : pirwen::test::kSignificandPatterns) CheckUnary({s | 1ull << 63, static_cast<std::uint16_t>(e)}, root, store, round);
    EXPECT_EQ(root.mismatches + store.mismatches + round.mismatches, 0u);

    Tally step{"MulTenAdd"};
    for (Float80 m : operands)
        for (unsigned digit = 0; digit <= 9; ++digit) CheckMulTenAdd(m, digit, step);
    for (Float80 m : pirwen::test::DigitStepOperands())
        for (unsigned digit = 0; digit <= 9; ++digit) CheckMulTenAdd(m, digit, step);
    EXPECT_EQ(step.mismatches, 0u);

    Tally widen{"FromDouble"}, fromInteger{"FromUInt64"};
    for (std::uint64_t bits : DoublePatterns()) {
        const Float80 mine = pirwen::soft::FromDouble(std::bit_cast<double>(bits)), unit = unit::FromDouble(bits);
        widen.Check(mine == unit, [&] { return std::to_string(bits) + ": " + Hex(mine) + ", the unit " + Hex(unit); });
    }
    for (std::uint64_t v : IntegerPatterns()) {
        const Float80 mine = pirwen::soft::FromUInt64(v), unit = unit::FromUInt64(v);
        fromInteger.Check(mine == unit, [&] { return std::to_string(v) + ": " + Hex(mine) + ", the unit " + Hex(unit); });
    }
    EXPECT_EQ(widen.mismatches + fromInteger.mismatches, 0u);
}

TEST_F(UnitControlWord, RandomOperandsAgreeBitForBit) {
    const std::uint64_t count = RandomCases();
    pirwen::test::Random random{0x2545F4914F6CDD1Du};
    for (const BinaryOperation& op : kBinary) {
        Tally tally{op.name};
        for (std::uint64_t i = 0; i < count; ++i) CheckBinary(op, random.Operand(), random.Operand(), tally);
        EXPECT_EQ(tally.mismatches, 0u) << op.name;
    }
    Tally compare{"Compare"}, root{"Sqrt"}, store{"ToDouble"}, round{"RoundToUInt64"}, widen{"FromDouble"},
        fromInteger{"FromUInt64"}, step{"MulTenAdd"};
    for (std::uint64_t i = 0; i < count; ++i) {
        CheckMulTenAdd(random.Operand(), static_cast<unsigned>(random.Next() % 10), step);
        const auto [m, digit] = random.DigitStep();
        CheckMulTenAdd(m, digit, step);
        CheckCompare(random.Operand(), random.Operand(), compare);
        CheckUnary(random.Operand(), root, store, round);
        // The rounding domain gets operands of its own: below 2^64, mostly above 1/2.
        const std::uint64_t r = random.Next();
        CheckUnary({random.Next() | 1ull << 63, static_cast<std::uint16_t>(16382 + r % 66)}, root, store, round);
        const std::uint64_t bits = random.Next();
        const Float80 mine = pirwen::soft::FromDouble(std::bit_cast<double>(bits)), unit = unit::FromDouble(bits);
        widen.Check(mine == unit, [&] { return std::to_string(bits) + ": " + Hex(mine) + ", the unit " + Hex(unit); });
        const std::uint64_t v = random.Next() >> (r % 64);
        const Float80 integer = pirwen::soft::FromUInt64(v), unitInteger = unit::FromUInt64(v);
        fromInteger.Check(integer == unitInteger, [&] { return std::to_string(v); });
    }
    EXPECT_EQ(compare.mismatches + root.mismatches + store.mismatches + round.mismatches + widen.mismatches +
                  fromInteger.mismatches + step.mismatches,
              0u);
}

}  // namespace

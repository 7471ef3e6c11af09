// The integer arithmetic against GNU MPFR, which shares no code with it: at
// precision 64 with the extended format's exponent range and subnormals
// (mpfr_subnormalize), every finite operation must give the same bits. Runs
// where no x87 unit exists as well.
//
// PIRWEN_MPFR_RANDOM sets how many random cases each operation gets.
#include <gtest/gtest.h>
#include <mpfr.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "extended_operands.h"

namespace {

using pirwen::soft::Float80;
using pirwen::test::Hex;
using pirwen::test::Tally;

constexpr int kBias = 16383;

bool IsFinite(Float80 x) {
    const int e = x.signExponent & 0x7FFF;
    if (e == 0x7FFF) return false;
    return e == 0 || (x.significand >> 63) != 0;  // unnormals are no numbers
}

bool IsZero(Float80 x) { return (x.signExponent & 0x7FFF) == 0 && x.significand == 0; }
bool IsNegative(Float80 x) { return (x.signExponent & 0x8000) != 0; }

// An MPFR number at precision 64 with the extended range.
class Number {
public:
    Number() { mpfr_init2(v_, 64); }
    ~Number() { mpfr_clear(v_); }
    Number(const Number&) = delete;
    Number& operator=(const Number&) = delete;
    mpfr_ptr get() { return v_; }

    void Set(Float80 x) {
        const int e = x.signExponent & 0x7FFF;
        if (x.significand == 0) {
            mpfr_set_zero(v_, IsNegative(x) ? -1 : 1);
            return;
        }
        mpfr_set_uj_2exp(v_, x.significand, (e == 0 ? 1 : e) - kBias - 63, MPFR_RNDN);  // exact
        if (IsNegative(x)) mpfr_neg(v_, v_, MPFR_RNDN);
    }

    Float80 Get() {
        const std::uint16_t sign = mpfr_signbit(v_) ? 0x8000 : 0;
        if (mpfr_zero_p(v_)) return {0, sign};
        if (mpfr_inf_p(v_)) return {0x8000000000000000u, static_cast<std::uint16_t>(sign | 0x7FFF)};
        // v = m * 2^e with 1/2 <= |m| < 1: the significand is |m| * 2^64.
        const mpfr_exp_t e = mpfr_get_exp(v_);
        Number scaled;
        mpfr_abs(scaled.get(), v_, MPFR_RNDN);
        mpfr_mul_2si(scaled.get(), scaled.get(), 64 - e, MPFR_RNDN);
        std::uint64_t significand = mpfr_get_uj(scaled.get(), MPFR_RNDN);
        long biased = e - 1 + kBias;
        if (biased <= 0) {
            significand >>= 1 - biased;  // exact: the number was rounded to the subnormal precision
            biased = 0;
        }
        return {significand, static_cast<std::uint16_t>(sign | biased)};
    }

private:
    mpfr_t v_;
};

// Rounds the result of an MPFR operation as the extended format does.
void Finish(Number& r, int inexact) {
    inexact = mpfr_check_range(r.get(), inexact, MPFR_RNDN);
    mpfr_subnormalize(r.get(), inexact, MPFR_RNDN);
}

class ExtendedRange : public ::testing::Test {
protected:
    void SetUp() override {
        emin_ = mpfr_get_emin();
        emax_ = mpfr_get_emax();
        // Smallest subnormal 2^-16445 = 0.5 * 2^-16444; largest below 2^16384.
        mpfr_set_emin(-16444);
        mpfr_set_emax(16384);
    }
    void TearDown() override {
        mpfr_set_emin(emin_);
        mpfr_set_emax(emax_);
    }

private:
    mpfr_exp_t emin_ = 0, emax_ = 0;
};

std::uint64_t RandomCases() {
    const char* n = std::getenv("PIRWEN_MPFR_RANDOM");
    return n != nullptr ? std::strtoull(n, nullptr, 10) : 200000;
}


// kDivByReciprocal: the division by a divisor's reciprocal, which the
// scaling by negative powers of ten uses.
enum class Op { kAdd, kSub, kMul, kDiv, kDivByReciprocal };
const struct {
    Op op;
    const char* name;
} kOps[] = {{Op::kAdd, "Add"}, {Op::kSub, "Sub"}, {Op::kMul, "Mul"}, {Op::kDiv, "Div"},
            {Op::kDivByReciprocal, "DivByReciprocal"}};

// One binary operation on finite operands; a zero divisor is left to the
// literal vectors, as it gives no finite result.
void CheckBinary(Op op, Float80 a, Float80 b, Tally& tally) {
    if (!IsFinite(a) || !IsFinite(b) || ((op == Op::kDiv || op == Op::kDivByReciprocal) && IsZero(b))) return;
    Number x, y, r;
    x.Set(a);
    y.Set(b);
    Float80 mine;
    int inexact;
    switch (op) {
        case Op::kAdd: inexact = mpfr_add(r.get(), x.get(), y.get(), MPFR_RNDN); mine = pirwen::soft::Add(a, b); break;
        case Op::kSub: inexact = mpfr_sub(r.get(), x.get(), y.get(), MPFR_RNDN); mine = pirwen::soft::Sub(a, b); break;
        case Op::kMul: inexact = mpfr_mul(r.get(), x.get(), y.get(), MPFR_RNDN); mine = pirwen::soft::Mul(a, b); break;
        case Op::kDiv: inexact = mpfr_div(r.get(), x.get(), y.get(), MPFR_RNDN); mine = pirwen::soft::Div(a, b); break;
        default:
            inexact = mpfr_div(r.get(), x.get(), y.get(), MPFR_RNDN);
            mine = pirwen::soft::Div(a, pirwen::soft::MakeDivisor(b));
            break;
    }
    Finish(r, inexact);
    const Float80 expected = r.Get();
    tally.Check(mine == expected, [&] { return Hex(a) + " " + Hex(b) + ": " + Hex(mine) + ", MPFR " + Hex(expected); });
}

// The step of reading a digit: m * 10 rounded, then the digit added, rounded.
void CheckMulTenAdd(Float80 m, unsigned digit, Tally& tally) {
    if (!IsFinite(m)) return;
    Number x, product, d, sum;
    x.Set(m);
    Finish(product, mpfr_mul_ui(product.get(), x.get(), 10, MPFR_RNDN));
    if (mpfr_inf_p(product.get())) return;  // an infinity is left to the unit
    mpfr_set_ui(d.get(), digit, MPFR_RNDN);  // a +0 digit, so that -0 + 0 is +0
    Finish(sum, mpfr_add(sum.get(), product.get(), d.get(), MPFR_RNDN));
    if (mpfr_inf_p(sum.get())) return;
    const Float80 mine = pirwen::soft::MulTenAdd(m, digit), expected = sum.Get();
    tally.Check(mine == expected, [&] { return Hex(m) + " " + std::to_string(digit) + ": " + Hex(mine) + ", MPFR " + Hex(expected); });
}

void CheckCompare(Float80 a, Float80 b, Tally& tally) {
    if (!IsFinite(a) || !IsFinite(b)) return;
    Number x, y;
    x.Set(a);
    y.Set(b);
    const int c = mpfr_cmp(x.get(), y.get());
    const auto expected = c < 0 ? pirwen::soft::Ordering::kLess
                          : c == 0 ? pirwen::soft::Ordering::kEqual
                                   : pirwen::soft::Ordering::kGreater;
    tally.Check(pirwen::soft::Compare(a, b) == expected, [&] { return Hex(a) + " " + Hex(b); });
}

void CheckUnary(Float80 a, Tally& root, Tally& store, Tally& round) {
    if (!IsFinite(a)) return;
    Number x, r;
    x.Set(a);
    if (!IsNegative(a) || IsZero(a)) {
        Finish(r, mpfr_sqrt(r.get(), x.get(), MPFR_RNDN));
        const Float80 mine = pirwen::soft::Sqrt(a), expected = r.Get();
        root.Check(mine == expected, [&] { return Hex(a) + ": " + Hex(mine) + ", MPFR " + Hex(expected); });
    }
    {
        // MPFR rounds to a double with its subnormals and overflow itself.
        const double expected = mpfr_get_d(x.get(), MPFR_RNDN), mine = pirwen::soft::ToDouble(a);
        store.Check(std::memcmp(&mine, &expected, sizeof mine) == 0, [&] { return Hex(a); });
    }
    Number limit;
    mpfr_set_ui_2exp(limit.get(), 1, 64, MPFR_RNDN);
    if (mpfr_sgn(x.get()) >= 0 && mpfr_cmp(x.get(), limit.get()) < 0) {
        Number n;
        mpfr_rint(n.get(), x.get(), MPFR_RNDN);  // nearest, ties to even
        const std::uint64_t expected = mpfr_get_uj(n.get(), MPFR_RNDN);
        round.Check(pirwen::soft::RoundToUInt64(a) == expected, [&] { return Hex(a); });
    }
}

TEST_F(ExtendedRange, StructuredOperandsGiveMpfrsBits) {
    const std::vector<Float80> operands = pirwen::test::StructuredOperands();
    for (const auto& op : kOps) {
        Tally tally{op.name};
        for (Float80 a : operands)
            for (Float80 b : operands) CheckBinary(op.op, a, b, tally);
        EXPECT_EQ(tally.mismatches, 0u);
    }
    Tally step{"MulTenAdd"};
    for (Float80 m : operands)
        for (unsigned digit = 0; digit <= 9; ++digit) CheckMulTenAdd(m, digit, step);
    for (Float80 m : pirwen::test::DigitStepOperands())
        for (unsigned digit = 0; digit <= 9; ++digit) CheckMulTenAdd(m, digit, step);
    EXPECT_EQ(step.mismatches, 0u);
    Tally compare{"Compare"}, root{"Sqrt"}, store{"ToDouble"}, round{"RoundToUInt64"};
    for (Float80 a : operands)
        for (Float80 b : operands) CheckCompare(a, b, compare);
    for (Float80 a : operands) CheckUnary(a, root, store, round);
    for (int e = 16381; e <= 16383 + 63; ++e)
        for (std::uint64_t s : pirwen::test::kSignificandPatterns)
            CheckUnary({s | 1ull << 63, static_cast<std::uint16_t>(e)}, root, store, round);
    EXPECT_EQ(compare.mismatches + root.mismatches + store.mismatches + round.mismatches, 0u);
}

TEST_F(ExtendedRange, RandomOperandsGiveMpfrsBits) {
    const std::uint64_t count = RandomCases();
    pirwen::test::Random random{0x9E3779B97F4A7C15u};
    for (const auto& op : kOps) {
        Tally tally{op.name};
        for (std::uint64_t i = 0; i < count; ++i) CheckBinary(op.op, random.Operand(), random.Operand(), tally);
        EXPECT_EQ(tally.mismatches, 0u);
    }
    Tally step{"MulTenAdd"};
    for (std::uint64_t i = 0; i < count; ++i) {
        CheckMulTenAdd(random.Operand(), static_cast<unsigned>(random.Next() % 10), step);
        const auto [m, digit] = random.DigitStep();
        CheckMulTenAdd(m, digit, step);
    }
    EXPECT_EQ(step.mismatches, 0u);
    Tally compare{"Compare"}, root{"Sqrt"}, store{"ToDouble"}, round{"RoundToUInt64"}, widen{"FromDouble"},
        integer{"FromUInt64"};
    for (std::uint64_t i = 0; i < count; ++i) {
        CheckCompare(random.Operand(), random.Operand(), compare);
        CheckUnary(random.Operand(), root, store, round);
        const std::uint64_t r = random.Next();
        CheckUnary({random.Next() | 1ull << 63, static_cast<std::uint16_t>(16382 + r % 66)}, root, store, round);
        // Widening a double and an integer is exact.
        const std::uint64_t bits = random.Next();
        double d;
        std::memcpy(&d, &bits, sizeof d);
        if ((bits >> 52 & 0x7FF) != 0x7FF) {
            Number x;
            mpfr_set_d(x.get(), d, MPFR_RNDN);
            widen.Check(pirwen::soft::FromDouble(d) == x.Get(), [&] { return std::to_string(bits); });
        }
        const std::uint64_t v = random.Next() >> (r % 64);
        Number n;
        mpfr_set_uj(n.get(), v, MPFR_RNDN);
        integer.Check(pirwen::soft::FromUInt64(v) == n.Get(), [&] { return std::to_string(v); });
    }
    EXPECT_EQ(compare.mismatches + root.mismatches + store.mismatches + round.mismatches + widen.mismatches +
                  integer.mismatches,
              0u);
}

}  // namespace

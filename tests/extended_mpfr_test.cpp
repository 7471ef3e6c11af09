// The integer arithmetic against GNU MPFR, which shares no code with it: every
// operation of the table, at precision 64 with the extended format's exponent
// range and subnormals (mpfr_subnormalize); every finite operation must give
// the same bits. Runs where no x87 unit exists as well.
//
// PIRWEN_MPFR_RANDOM sets how many random cases each operation gets.
#include <gtest/gtest.h>
#include <mpfr.h>

#include <cstring>
#include <map>
#include <string>

#include "extended_operands.h"

namespace {

using pirwen::soft::Float80;

// A finite encoding with exponent field e > 0 and significand s has the value s * 2^(e - kBias -
// 63), the integer bit being stored in s. Field 16383 with significand 2^63 is thus 1.
constexpr int kBias = 16383;

bool IsFinite(Float80 x) {
    const int e = x.signExponent & 0x7FFF;
    if (e == 0x7FFF) return false;
    // Field 0 is accepted with any significand, including pseudo-denormals, which have the integer
    // bit set. Any other field needs that bit.
    return e == 0 || (x.significand >> 63) != 0;  // unnormals are no numbers
}

// The exponent must be tested too: a zero significand under a nonzero exponent is an unnormal, not
// a zero. Both signs of zero count.
bool IsZero(Float80 x) { return (x.signExponent & 0x7FFF) == 0 && x.significand == 0; }
bool IsNegative(Float80 x) { return (x.signExponent & 0x8000) != 0; }

// An MPFR number at precision 64 with the extended range.
class Number {
public:
    // Precision 64 matches the significand, so operands load exactly and operations round to the
    // right width. The value is NaN until Set or an operation writes it.
    Number() { mpfr_init2(v_, 64); }
    ~Number() { mpfr_clear(v_); }
    // Each object owns the memory behind v_. A copy would share it, and both destructors would
    // free it.
    Number(const Number&) = delete;
    Number& operator=(const Number&) = delete;
    mpfr_ptr get() { return v_; }

    // Takes finite operands only, so callers check IsFinite first; an infinity or NaN encoding
    // would be read as an ordinary number.
    void Set(Float80 x) {
        const int e = x.signExponent & 0x7FFF;
        if (x.significand == 0) {
            mpfr_set_zero(v_, IsNegative(x) ? -1 : 1);
            return;
        }
        // Field 0 has the same scale as field 1, hence the substitution. The smallest subnormal,
        // significand 1 with field 0, gives 2^(1 - 16383 - 63) = 2^-16445.
        mpfr_set_uj_2exp(v_, x.significand, (e == 0 ? 1 : e) - kBias - 63, MPFR_RNDN);  // exact
        if (IsNegative(x)) mpfr_neg(v_, v_, MPFR_RNDN);
    }

    // Expects a value that Finish has rounded, or one that is exact in the format. A NaN must not
    // get here, as it has no exponent to read. The sign is taken separately so that -0 keeps it.
    Float80 Get() {
        const std::uint16_t sign = mpfr_signbit(v_) ? 0x8000 : 0;
        if (mpfr_zero_p(v_)) return {0, sign};
        if (mpfr_inf_p(v_)) return {0x8000000000000000u, static_cast<std::uint16_t>(sign | 0x7FFF)};
        // v = m * 2^e with 1/2 <= |m| < 1: the significand is |m| * 2^64.
        const mpfr_exp_t e = mpfr_get_exp(v_);
        Number scaled;
        mpfr_abs(scaled.get(), v_, MPFR_RNDN);
        // The scaled value lies in [2^63, 2^64) and has at most 64 significant bits, so it is an
        // integer and converts exactly. For 1.0, e is 1, the significand becomes 2^63 and the
        // biased exponent 16383.
        mpfr_mul_2si(scaled.get(), scaled.get(), 64 - e, MPFR_RNDN);
        std::uint64_t significand = mpfr_get_uj(scaled.get(), MPFR_RNDN);
        long biased = e - 1 + kBias;
        // Below the normal range the significand moves right until the scale is that of field 1.
        // For 2^-16445, e is -16444 and biased is -62, so 2^63 >> 63 leaves 1. The minimum
        // exponent set by the fixture keeps the shift at 63 or less.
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
    // The order matters: the range check settles overflow and underflow and updates the ternary
    // value, which tells on which side of the exact result the rounding fell. mpfr_subnormalize
    // needs that value to avoid rounding twice, so inexact must come straight from the operation
    // that produced r.
    inexact = mpfr_check_range(r.get(), inexact, MPFR_RNDN);
    mpfr_subnormalize(r.get(), inexact, MPFR_RNDN);
}

// The exponent range is a setting of the MPFR library, not of a number, so it must be in place
// before any operand is set and is restored for later tests. Without it, results beyond the
// extended format would stay finite or keep too many bits instead of becoming infinities or
// subnormals.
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

using Binary = int (*)(mpfr_ptr, mpfr_srcptr, mpfr_srcptr, mpfr_rnd_t);

// MPFR as a reference of the operations table: finite operands only (an
// infinity, a NaN or an unsupported encoding is left to the unit), and no
// zero divisor, which gives no finite result.
class MpfrReference final : public pirwen::test::Reference {
public:
    std::optional<Float80> Add(Float80 a, Float80 b) const override { return Apply(mpfr_add, a, b); }
    std::optional<Float80> Sub(Float80 a, Float80 b) const override { return Apply(mpfr_sub, a, b); }
    std::optional<Float80> Mul(Float80 a, Float80 b) const override { return Apply(mpfr_mul, a, b); }
    std::optional<Float80> Div(Float80 a, Float80 b) const override {
        if (IsZero(b)) return std::nullopt;
        return Apply(mpfr_div, a, b);
    }
    std::optional<Float80> Sqrt(Float80 a) const override {
        if (!IsFinite(a) || (IsNegative(a) && !IsZero(a))) return std::nullopt;
        Number x, r;
        x.Set(a);
        Finish(r, mpfr_sqrt(r.get(), x.get(), MPFR_RNDN));
        return r.Get();
    }
    std::optional<pirwen::soft::Ordering> Compare(Float80 a, Float80 b) const override {
        if (!IsFinite(a) || !IsFinite(b)) return std::nullopt;
        Number x, y;
        x.Set(a);
        y.Set(b);
        const int c = mpfr_cmp(x.get(), y.get());
        return c < 0 ? pirwen::soft::Ordering::kLess : c == 0 ? pirwen::soft::Ordering::kEqual : pirwen::soft::Ordering::kGreater;
    }
    // MPFR rounds to a double with its subnormals and overflow itself.
    std::optional<std::uint64_t> ToDouble(Float80 a) const override {
        if (!IsFinite(a)) return std::nullopt;
        Number x;
        x.Set(a);
        const double d = mpfr_get_d(x.get(), MPFR_RNDN);
        std::uint64_t bits;
        std::memcpy(&bits, &d, sizeof bits);
        return bits;
    }
    std::optional<std::uint64_t> RoundToUInt64(Float80 a) const override {
        if (!IsFinite(a)) return std::nullopt;
        Number x, limit, n;
        x.Set(a);
        mpfr_set_ui_2exp(limit.get(), 1, 64, MPFR_RNDN);
        if (mpfr_sgn(x.get()) < 0 || mpfr_cmp(x.get(), limit.get()) >= 0) return std::nullopt;
        mpfr_rint(n.get(), x.get(), MPFR_RNDN);  // nearest, ties to even
        return mpfr_get_uj(n.get(), MPFR_RNDN);
    }
    std::optional<Float80> FromDouble(std::uint64_t bits) const override {
        if ((bits >> 52 & 0x7FF) == 0x7FF) return std::nullopt;
        double d;
        std::memcpy(&d, &bits, sizeof d);
        Number x;
        mpfr_set_d(x.get(), d, MPFR_RNDN);  // exact
        return x.Get();
    }
    std::optional<Float80> FromUInt64(std::uint64_t v) const override {
        Number n;
        mpfr_set_uj(n.get(), v, MPFR_RNDN);  // exact
        return n.Get();
    }

private:
    static std::optional<Float80> Apply(Binary f, Float80 a, Float80 b) {
        if (!IsFinite(a) || !IsFinite(b)) return std::nullopt;
        Number x, y, r;
        x.Set(a);
        y.Set(b);
        Finish(r, f(r.get(), x.get(), y.get(), MPFR_RNDN));
        return r.Get();
    }
};

// The structured cases MPFR decides, by operation. Of the 920 operands
// (2 signs, 23 exponents, 20 significands) 586 are finite: not the 2 * 20
// with the top exponent, nor the 2 * 21 * 7 unnormals (7 significands
// without the integer bit, 21 exponents neither 0 nor the top); 2 of them
// are zeros. The rounding domain adds 1320 finite, positive values.
const std::map<std::string, std::uint64_t> kStructuredCases = {
    {"Add", 586 * 586},
    {"Sub", 586 * 586},
    {"Mul", 586 * 586},
    {"Div", 586 * 584},
    {"DivByReciprocal", 586 * 584},
    {"Compare", 586 * 586},
    // The 293 positive and -0.
    {"Sqrt", 293 + 1 + 1320},
    {"ToDouble", 586 + 1320},
    // Below 2^64: exponent 0 gives 20 with + and -0, 13 other exponents 13
    // normal significands each with +.
    {"RoundToUInt64", 20 + 1 + 13 * 13 + 1320},
    // The finite operands and the 2333 * 20 digit-step operands, but those
    // whose product with ten overflows: 2 exponents (32765, 32766) of 13
    // normal significands with each sign, and 20 digit-step operands of 32766.
    {"MulTenAdd", (586 - 2 * 2 * 13 + 2333 * 20 - 20) * 10},
    // Not the 2 * 9 with the top exponent.
    {"FromDouble", 2 * 8 * 9},
    {"FromUInt64", 6 + 64 * 4},
};

TEST_F(ExtendedRange, StructuredOperandsGiveMpfrsBits) {
    const MpfrReference mpfr;
    pirwen::test::CheckStructured(mpfr, kStructuredCases);
}

TEST_F(ExtendedRange, RandomOperandsGiveMpfrsBits) {
    const MpfrReference mpfr;
    pirwen::test::CheckRandom(mpfr, 0x9E3779B97F4A7C15u, pirwen::test::RandomCases("PIRWEN_MPFR_RANDOM", 200000));
}

}  // namespace

// Proves every entry of the power-of-ten tables against 10^k computed with
// exact integers, rounded to a 64-bit significand with ties to even.
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "extended_operands.h"
#include "pirwen/number_text.h"
#include "test_support.h"

namespace {

using pirwen::Extended;

// A nonnegative integer, little-endian in 32-bit limbs.
struct BigInt {
    // Starts at 1, which is 10^0, so k multiplications by ten give 10^k with no special case for k
    // = 0. Factors must not be 0: BitLength needs a nonzero top limb, as __builtin_clz is
    // undefined for 0.
    std::vector<std::uint32_t> limbs{1};

    void MultiplyBy(std::uint32_t factor) {
        std::uint64_t carry = 0;
        for (auto& limb : limbs) {
            // The sum cannot overflow: the largest limb times the largest factor, plus the largest
            // carry, is (2^32 - 1) * 2^32, just below 2^64. The high half moves on to the next
            // limb.
            const std::uint64_t product = std::uint64_t{limb} * factor + carry;
            limb = static_cast<std::uint32_t>(product);
            carry = product >> 32;
        }
        if (carry != 0) limbs.push_back(static_cast<std::uint32_t>(carry));
    }
    int BitLength() const {
        const std::uint32_t top = limbs.back();
        return static_cast<int>(limbs.size() - 1) * 32 + (32 - __builtin_clz(top));
    }
    // A negative index reads as 0, so RoundTo64Bits can ask for bits below a number shorter than
    // 64 bits. An index past the last limb is not caught; callers stay below BitLength.
    bool Bit(int i) const { return i >= 0 && ((limbs[i / 32] >> (i % 32)) & 1) != 0; }
    bool AnyBitBelow(int i) const {
        for (int b = 0; b < i; ++b)
            if (Bit(b)) return true;
        return false;
    }
};

struct Rounded {
    std::uint64_t significand;  // in [2^63, 2^64)
    int exponent;               // value = significand * 2^exponent
};

// Takes the top 64 bits as the significand and rounds on what is left below them. For 10,
// BitLength is 4, so shift is -60 and the result is 10 * 2^60 with exponent -60, exact.
Rounded RoundTo64Bits(const BigInt& n) {
    const int shift = n.BitLength() - 64;
    std::uint64_t q = 0;
    for (int b = 63; b >= 0; --b) q = (q << 1) | (n.Bit(b + shift) ? 1 : 0);
    if (shift <= 0) return {q, shift};
    const bool half = n.Bit(shift - 1);
    const bool sticky = n.AnyBitBelow(shift - 1);
    // The part cut off is more than half when sticky is set, and rounds up; at exactly half, only
    // an odd q does.
    if (half && (sticky || (q & 1) != 0)) {
        // An all-ones q wraps to 0 here. The rounded value is then 2^64, written as 2^63 with the
        // exponent one higher, which keeps the significand in its range.
        if (++q == 0) return {std::uint64_t{1} << 63, shift + 1};
    }
    return {q, shift};
}

BigInt PowerOfTen(int k) {
    BigInt n;
    for (int i = 0; i < k; ++i) n.MultiplyBy(10);
    return n;
}

void ExpectNearest(Extended entry, int k) {
    const Rounded expected = RoundTo64Bits(PowerOfTen(k));
    const pirwen::ExtendedBits bits = pirwen::Decompose(entry);
    EXPECT_FALSE(bits.negative) << "10^" << k;
    EXPECT_EQ(bits.significand, expected.significand) << "10^" << k;
    // The significand has its integer bit at position 63, so the exponent of its lowest bit is 63
    // less than the unbiased one. For k = 0 both sides are -63.
    EXPECT_EQ(bits.biasedExponent - pirwen::kExtendedBias - 63, expected.exponent) << "10^" << k;
}

TEST(PowerOfTenTables, LowEntriesAreNearestExtended) {
    for (int i = 0; i < pirwen::kLowPowerCount; ++i) ExpectNearest(pirwen::LowPowerOfTen(i), i);
}

TEST(PowerOfTenTables, MiddleEntriesAreNearestExtended) {
    for (int j = 1; j < pirwen::kMiddlePowerCount; ++j)
        ExpectNearest(pirwen::MiddlePowerOfTen(j), 32 * j);
}

TEST(PowerOfTenTables, HighEntriesAreNearestExtended) {
    for (int m = 1; m < pirwen::kHighPowerCount; ++m)
        ExpectNearest(pirwen::HighPowerOfTen(m), 512 * m);
}

// The scaling divides by each table entry through its reciprocal
// (MakeDivisor, as the tables' divisors are made): for every entry, a row
// that checks that division against the general one by the same power, on
// every structured operand.
TEST(PowerOfTenTables, EachReciprocalDividesAsTheGeneralDivision) {
    std::vector<std::pair<int, Extended>> powers;
    for (int i = 0; i < pirwen::kLowPowerCount; ++i) powers.emplace_back(i, pirwen::LowPowerOfTen(i));
    for (int j = 1; j < pirwen::kMiddlePowerCount; ++j) powers.emplace_back(32 * j, pirwen::MiddlePowerOfTen(j));
    for (int m = 1; m < pirwen::kHighPowerCount; ++m) powers.emplace_back(512 * m, pirwen::HighPowerOfTen(m));
    const std::vector<Extended> operands = pirwen::test::StructuredOperands();
    for (const auto& [k, power] : powers) {
        const pirwen::Divisor divisor = pirwen::MakeDivisor(power);
        int differing = 0;
        for (const Extended a : operands) {
            const Extended byReciprocal = pirwen::Div(a, divisor), general = pirwen::Div(a, power);
            // The count goes up only on a mismatch, because && stops at equal results. The first
            // mismatch of a power is printed, and the total is checked after the loop.
            if (!(byReciprocal == general) && differing++ == 0)
                ADD_FAILURE() << "10^" << k << ": " << pirwen::test::Hex(a) << " gives " << pirwen::test::Hex(byReciprocal)
                              << ", the general division " << pirwen::test::Hex(general);
        }
        EXPECT_EQ(differing, 0) << "10^" << k;
    }
}

TEST(ScaleByPowerOfTen, AppliesTheTablesInOrderAndSaturates) {
    using pirwen::ScaleByPowerOfTen;
    using pirwen::test::Exact;
    using pirwen::test::Integer;
    using pirwen::test::SameBits;
    const Extended one = Integer(1);
    const Extended sevenE27 = Exact(0xB4F21D42F59C0D53, 29);  // nearest to 7 * 10^27
    EXPECT_TRUE(SameBits(ScaleByPowerOfTen(Integer(3), 0), Integer(3)));
    EXPECT_TRUE(SameBits(ScaleByPowerOfTen(Integer(7), 27), sevenE27));  // one rounding: the table is exact to 10^27
    EXPECT_TRUE(SameBits(ScaleByPowerOfTen(sevenE27, -27), Integer(7)));
    // 10^555 = low[11] * middle[1] * high[1], each product rounded; the
    // expected bits come from tools/reference.py.
    EXPECT_TRUE(SameBits(ScaleByPowerOfTen(one, 555), Exact(0xCBABA0B4843D9853, 1780)));
    EXPECT_TRUE(SameBits(ScaleByPowerOfTen(one, -555), Exact(0xA0E32B3499E1E03F, -1907)));
    // The operand is zero and the result is still infinity: at 5120 the exponent decides, not the
    // operand.
    EXPECT_TRUE(pirwen::IsInfinite(ScaleByPowerOfTen(pirwen::kExtendedZero, 5120)));
    // The operand is about 10^4000, so the true quotient, about 10^-1120, would still be in the
    // extended range; at -5120 the result is zero all the same.
    EXPECT_TRUE(SameBits(ScaleByPowerOfTen(Exact(0xD1BA8323FE558C61, 13224), -5120), pirwen::kExtendedZero));
    EXPECT_TRUE(pirwen::IsInfinite(ScaleByPowerOfTen(one, 5119)));  // beyond the range
    EXPECT_FALSE(pirwen::IsInfinite(ScaleByPowerOfTen(one, 4932)));
}

}  // namespace

// The store into a double register, and the error classes.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "pirwen/extended.h"
#include "test_support.h"

namespace {

using pirwen::Extended;
using pirwen::StoreDouble;
using pirwen::test::Exact;

constexpr double kMax = std::numeric_limits<double>::max();
constexpr double kTiny = std::numeric_limits<double>::denorm_min();  // 2^-1074

struct StoreRow {
    const char* why;
    Extended x;
    double expected;  // compared bit for bit
};

TEST(StoreDouble, RoundsToNearestWithGradualUnderflow) {
    // The significand is 2^64 - 1025, so the value is 2^1024 - 2^970 - 2^960, one extended step
    // under the midpoint where overflow begins.
    const Extended belowLimit = Exact(0xFFFFFFFFFFFFFBFF, 960);  // the last extended below the limit
    // (2^53 + 1) * 2^-53 is 1 + 2^-53, midway between 1 and 1 + 2^-52, and goes to the even 1.0;
    // with + 3 the even neighbour lies above. 3 * 2^-1075 is 1.5 times kTiny and goes to 2 *
    // kTiny.
    const std::vector<StoreRow> rows = {
        {"just below the limit rounds down to the largest double", belowLimit, kMax},
        {"negative side", pirwen::Neg(belowLimit), -kMax},
        {"exact", pirwen::Widen(0.1), 0.1},
        {"ties to even, down", Exact((std::uint64_t{1} << 53) + 1, -53), 1.0},
        {"ties to even, up", Exact((std::uint64_t{1} << 53) + 3, -53), 1.0 + 0x1p-51},
        {"half the smallest subnormal rounds to zero", Exact(1, -1075), 0.0},
        {"above half rounds to the smallest subnormal", Exact((std::uint64_t{1} << 63) + 1, -1075 - 63), kTiny},
        {"negative underflow keeps the sign", Exact(1, -1076, true), -0.0},
        {"subnormal tie goes to even", Exact(3, -1075), 2 * kTiny},
        {"top of the subnormals rounds to the smallest normal", Exact((std::uint64_t{1} << 54) - 1, -1076), 0x1p-1022},
        {"far below the double range", Exact(1, -16000), 0.0},
    };
    for (const StoreRow& row : rows) {
        const double stored = StoreDouble(row.x);
        EXPECT_EQ(stored, row.expected) << row.why;
        // 0.0 == -0.0 holds, so the comparison above can't see a lost sign; the negative underflow
        // row depends on this check.
        EXPECT_EQ(std::signbit(stored), std::signbit(row.expected)) << row.why;
    }
}

TEST(StoreDouble, OverflowsFromTheMidpointAboveTheLargestDouble) {
    // Midway between the largest double, 2^1024 - 2^971, and 2^1024. The tie would go to the even
    // 2^1024, which no finite double holds, so the midpoint itself already overflows.
    const Extended limit = Exact((std::uint64_t{1} << 54) - 1, 970);  // 2^1024 - 2^970
    // Infinity and NaN must raise the same class as a finite value out of range.
    const std::vector<Extended> faults = {
        limit, pirwen::Neg(limit), Exact(1, 1024), Exact(0xD1BA8323FE558C61, 13224) /* 1E4000 */,
        pirwen::kExtendedInfinity, pirwen::test::kQuietNaN};
    for (std::size_t i = 0; i < faults.size(); ++i) EXPECT_THROW(StoreDouble(faults[i]), pirwen::EOverflow) << i;
}

TEST(Errors, CarryTheirClassNameAndFixedMessage) {
    EXPECT_EQ(pirwen::EInvalidOp().Message(), "Invalid floating point operation");
    EXPECT_EQ(pirwen::EZeroDivide().Message(), "Floating point division by zero");
    EXPECT_EQ(pirwen::EOverflow().Message(), "Floating point overflow");
    EXPECT_EQ(pirwen::EUnderflow().Message(), "Floating point underflow");
    // The const reference keeps the temporary alive to the end of the test. Its static type is the
    // base, so the name and the casts below depend on the object's dynamic type.
    const pirwen::Exception& error = pirwen::EZeroDivide();
    EXPECT_STREQ(error.ClassName(), "EZeroDivide");
    EXPECT_NE(dynamic_cast<const pirwen::EMathError*>(&error), nullptr);
    EXPECT_NE(dynamic_cast<const pirwen::EExternal*>(&error), nullptr);
    EXPECT_STREQ(pirwen::EConvertError("x").ClassName(), "EConvertError");
}

}  // namespace

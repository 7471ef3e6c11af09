// The store into a double register and the floating-point guard.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "pirwen/extended.h"
#include "test_support.h"

namespace {

using pirwen::Extended;
using pirwen::StoreDouble;

constexpr double kMax = std::numeric_limits<double>::max();
constexpr double kTiny = std::numeric_limits<double>::denorm_min();  // 2^-1074

struct StoreRow {
    const char* why;
    Extended x;
    double expected;  // compared bit for bit
};

TEST(StoreDouble, RoundsToNearestWithGradualUnderflow) {
    const Extended belowLimit = 0x1.fffffffffffff7fep1023L;  // the last extended below the limit
    const std::vector<StoreRow> rows = {
        {"just below the limit rounds down to the largest double", belowLimit, kMax},
        {"negative side", -belowLimit, -kMax},
        {"exact", 0.1, 0.1},
        {"ties to even, down", 1.0L + 0x1p-53L, 1.0},
        {"ties to even, up", 1.0L + 0x3p-53L, 1.0 + 0x1p-51},
        {"half the smallest subnormal rounds to zero", 0x1p-1075L, 0.0},
        {"above half rounds to the smallest subnormal", 0x1.0000000000000002p-1075L, kTiny},
        {"negative underflow keeps the sign", -0x1p-1076L, -0.0},
        {"subnormal tie goes to even", 0x3p-1075L, 2 * kTiny},
        {"top of the subnormals rounds to the smallest normal", 0x1p-1022L - 0x1p-1076L, 0x1p-1022},
        {"far below the double range", 0x1p-16000L, 0.0},
    };
    for (const StoreRow& row : rows) {
        const double stored = StoreDouble(row.x);
        EXPECT_EQ(stored, row.expected) << row.why;
        EXPECT_EQ(std::signbit(stored), std::signbit(row.expected)) << row.why;
    }
}

TEST(StoreDouble, OverflowsFromTheMidpointAboveTheLargestDouble) {
    const std::vector<Extended> faults = {
        0x1p1024L - 0x1p970L, -(0x1p1024L - 0x1p970L), 0x1p1024L, 1e4000L,
        std::numeric_limits<Extended>::infinity()};
    for (Extended x : faults) EXPECT_THROW(StoreDouble(x), pirwen::EOverflow) << static_cast<double>(x / 2);
}

TEST(FpuGuard, RestoresTheCallersControlWordOnEveryExit) {
    const std::uint16_t original = pirwen::FpuGuard::CurrentControlWord();
    const std::uint16_t doublePrecision = 0x027F;
    __asm__ volatile("fldcw %0" : : "m"(doublePrecision));
    try {
        pirwen::FpuGuard guard;
        EXPECT_EQ(pirwen::FpuGuard::CurrentControlWord(), pirwen::FpuGuard::kControlWord);
        // Full 64-bit precision inside: 1 + 2^-60 survives.
        volatile Extended one = 1.0L;
        EXPECT_NE(one + 0x1p-60L, 1.0L);
        throw pirwen::EOverflow();
    } catch (const pirwen::EOverflow&) {
    }
    EXPECT_EQ(pirwen::FpuGuard::CurrentControlWord(), doublePrecision);
    __asm__ volatile("fldcw %0" : : "m"(original));
}

TEST(Errors, CarryTheirClassNameAndFixedMessage) {
    EXPECT_EQ(pirwen::EInvalidOp().Message(), "Invalid floating point operation");
    EXPECT_EQ(pirwen::EZeroDivide().Message(), "Floating point division by zero");
    EXPECT_EQ(pirwen::EOverflow().Message(), "Floating point overflow");
    EXPECT_EQ(pirwen::EUnderflow().Message(), "Floating point underflow");
    const pirwen::Exception& error = pirwen::EZeroDivide();
    EXPECT_STREQ(error.ClassName(), "EZeroDivide");
    EXPECT_NE(dynamic_cast<const pirwen::EMathError*>(&error), nullptr);
    EXPECT_NE(dynamic_cast<const pirwen::EExternal*>(&error), nullptr);
    EXPECT_STREQ(pirwen::EConvertError("x").ClassName(), "EConvertError");
}

}  // namespace

// The 128-by-64-bit divisions of the layer's primitives, on quotients and
// remainders worked out exactly (Python's integers): the general one in each
// build's form (divq, the compiler's, or 32-bit digits) and the one by the
// divisor's reciprocal. The first five rows need the reciprocal division's
// second correction; no division of the extended format reaches it, as its
// numerators end in 0 or 2^63.
#include <gtest/gtest.h>

#include <cstdint>

#include "pirwen/soft/uint128.h"

namespace {

using pirwen::soft::detail::U128;

struct DivisionRow {
    std::uint64_t hi, lo, divisor, quotient, remainder;
};

constexpr DivisionRow kDivisions[] = {
    {0x80000001fffffffcu, 0xfffffffffffffffeu, 0x8000000200000000u, 0xfffffffffffffffau, 0x0000000bfffffffeu},
    {0x8000000000000001u, 0xfffffffffffffffeu, 0x8000000000000004u, 0xfffffffffffffffcu, 0x000000000000000eu},
    {0x834cac233351df03u, 0xecc4fcafb4e138dcu, 0x834cac233351df07u, 0xfffffffffffffffau, 0x00910582e8cc7306u},
    {0x5eeeea40ba771646u, 0xfffffffffffffffeu, 0x8001000000000001u, 0xbddc58c8c35ca5d3u, 0x1c50a7373ca35a2bu},
    {0x8000000000000000u, 0xffffffffffffffffu, 0x8000000000000003u, 0xfffffffffffffffcu, 0x000000000000000bu},
    {0x0000000000000000u, 0x0000000000000000u, 0x8000000000000000u, 0x0000000000000000u, 0x0000000000000000u},
    {0x7fffffffffffffffu, 0xffffffffffffffffu, 0x8000000000000000u, 0xffffffffffffffffu, 0x7fffffffffffffffu},
    {0xfffffffffffffffeu, 0xffffffffffffffffu, 0xffffffffffffffffu, 0xffffffffffffffffu, 0xfffffffffffffffeu},
};

TEST(Uint128, DivisionsGiveTheExactQuotientAndRemainder) {
    for (const DivisionRow& row : kDivisions) {
        const U128 n{row.hi, row.lo};
        std::uint64_t remainder = 0;
        EXPECT_EQ(pirwen::soft::detail::Divide(n, row.divisor, remainder), row.quotient) << std::hex << row.hi;
        EXPECT_EQ(remainder, row.remainder) << std::hex << row.hi;
        const std::uint64_t v = pirwen::soft::detail::Reciprocal(row.divisor);
        remainder = 0;
        EXPECT_EQ(pirwen::soft::detail::DivideByReciprocal(n, row.divisor, v, remainder), row.quotient) << std::hex << row.hi;
        EXPECT_EQ(remainder, row.remainder) << std::hex << row.hi;
    }
}

}  // namespace

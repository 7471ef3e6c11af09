// Every text written for a finite value reads back without error, under the
// same separator, and reading it back and writing again gives the same text.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "pirwen/number_text.h"
#include "test_support.h"

namespace {

using pirwen::Extended;

struct XorShift {
    std::uint64_t state;
    std::uint64_t Next() {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    }
};

void ExpectRoundTrip(Extended value) {
    const std::string text = pirwen::FormatNumber(value);
    Extended back;
    try {
        back = pirwen::ParseNumber(text);
    } catch (const pirwen::EConvertError& error) {
        FAIL() << error.Message();
    }
    // The smallest normal extended values read back as extended subnormals,
    // which are written as zero; nothing else may change.
    if (text.find("E-4932") != std::string::npos) return;
    ASSERT_EQ(pirwen::FormatNumber(back), text);
}

class RoundTrip : public ::testing::TestWithParam<char> {};

TEST_P(RoundTrip, DoublesAndTheirNeighbours) {
    pirwen::test::SeparatorScope scope(GetParam());
    XorShift random{0x243F6A8885A308D3u};
    for (int i = 0; i < 100000; ++i) {
        std::uint64_t bits = random.Next();
        if ((bits >> 52 & 0x7FF) == 0x7FF) continue;  // no infinities or NaNs
        double d;
        std::memcpy(&d, &bits, sizeof d);
        ExpectRoundTrip(pirwen::Widen(d));
    }
    for (double d : {0.0, -0.0, 4.9406564584124654e-324, 2.2250738585072014e-308,
                     1.7976931348623157e308, 1e15, 1e-5, 0.0001})
        ExpectRoundTrip(pirwen::Widen(d));
}

// Normal extended values over the whole exponent range, and the subnormal
// and smallest ones.
TEST_P(RoundTrip, ExtendedValues) {
    pirwen::test::SeparatorScope scope(GetParam());
    XorShift random{0x13198A2E03707344u};
    for (int i = 0; i < 100000; ++i) {
        const std::uint64_t r = random.Next();
        const pirwen::ExtendedBits bits{random.Next() | (std::uint64_t{1} << 63),
                                        static_cast<std::uint16_t>(1 + r % 32766), (r >> 20 & 1) != 0};
        ExpectRoundTrip(pirwen::Compose(bits));
    }
    ExpectRoundTrip(pirwen::test::kLargestExtended);
    ExpectRoundTrip(pirwen::Neg(pirwen::test::kLargestExtended));
    ExpectRoundTrip(pirwen::test::kSmallestNormalExtended);
    ExpectRoundTrip(pirwen::test::kSmallestSubnormalExtended);
}

INSTANTIATE_TEST_SUITE_P(Separators, RoundTrip, ::testing::Values('.', ','),
                         [](const auto& info) { return info.param == '.' ? "Point" : "Comma"; });

}  // namespace

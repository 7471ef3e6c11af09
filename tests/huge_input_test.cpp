// Display texts of 10 MB: each is read or refused, with the whole text in
// the message.
#include <gtest/gtest.h>

#include <string>

#include "pirwen/number_text.h"
#include "test_support.h"

namespace {

constexpr std::size_t kTenMegabytes = 10 * 1024 * 1024;

void ExpectRefusedWhole(const std::string& text) {
    try {
        pirwen::ParseNumber(text);
        ADD_FAILURE() << "accepted a text of " << text.size() << " bytes";
    } catch (const pirwen::EConvertError& error) {
        EXPECT_EQ(error.Message().size(), text.size() + 38);
        EXPECT_TRUE(error.Message() == pirwen::test::NotANumberMessage(text));
    }
}

TEST(HugeInput, TenMegabyteTexts) {
    ExpectRefusedWhole(std::string(kTenMegabytes, '7'));         // the digits overflow
    ExpectRefusedWhole("0." + std::string(kTenMegabytes, '3'));  // before the exponent could help
    ExpectRefusedWhole(std::string(kTenMegabytes, '1') + "x");   // a stray letter at the end
    ExpectRefusedWhole(std::string(1'000'000, ' '));             // spaces only
    using pirwen::test::SameBits;
    EXPECT_TRUE(SameBits(pirwen::ParseNumber(std::string(kTenMegabytes, '0')), pirwen::kExtendedZero));
    EXPECT_TRUE(SameBits(pirwen::ParseNumber("0." + std::string(kTenMegabytes, '0') + "1E4999"), pirwen::kExtendedZero));
}

}  // namespace

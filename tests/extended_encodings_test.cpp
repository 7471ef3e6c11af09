// The integer arithmetic on NaNs, infinities and non-canonical encodings,
// against the x87 unit's answers kept as literals in
// tests/vectors/extended_encodings.txt: checked on every build, those without
// an x87 unit included.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "extended_text.h"
#include "pirwen/soft_extended.h"

namespace {

using pirwen::test::FromHex;
using pirwen::test::Hex;

// What the integer arithmetic gives for one line, in the line's own terms.
std::string Result(const std::string& op, const std::string& a, const std::string& b) {
    using namespace pirwen::soft;
    if (op == "add") return Hex(Add(FromHex(a), FromHex(b)));
    if (op == "sub") return Hex(Sub(FromHex(a), FromHex(b)));
    if (op == "mul") return Hex(Mul(FromHex(a), FromHex(b)));
    if (op == "div") return Hex(Div(FromHex(a), FromHex(b)));
    if (op == "compare") return pirwen::test::OrderingName(Compare(FromHex(a), FromHex(b)));
    if (op == "sqrt") return Hex(Sqrt(FromHex(a)));
    if (op == "double") {
        const double d = ToDouble(FromHex(a));
        std::uint64_t bits;
        std::memcpy(&bits, &d, sizeof bits);
        char text[20];
        std::snprintf(text, sizeof text, "%016llX", static_cast<unsigned long long>(bits));
        return text;
    }
    return "unknown operation " + op;
}

TEST(SoftExtended, NaNsInfinitiesAndNonCanonicalEncodingsGiveTheUnitsResults) {
    std::ifstream file(std::string(PIRWEN_VECTORS_DIR) + "/extended_encodings.txt", std::ios::binary);
    ASSERT_TRUE(file) << "extended_encodings.txt not found";
    std::string line;
    int lines = 0, mismatches = 0;
    while (std::getline(file, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string op, a, b, expected;
        fields >> op >> a;
        if (op != "sqrt" && op != "double") fields >> b;
        fields >> expected;
        ++lines;
        const std::string got = Result(op, a, b);
        if (got != expected && ++mismatches <= 10) ADD_FAILURE() << line << ": got " << got;
    }
    EXPECT_GT(lines, 2000);
    EXPECT_EQ(mismatches, 0) << "of " << lines;
}

}  // namespace

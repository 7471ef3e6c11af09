// The portable arithmetic on NaNs, infinities and non-canonical encodings,
// against the x87 unit's answers kept as literals in
// tests/vectors/extended_special.txt: checked on every build, those without
// an x87 unit included.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "pirwen/soft_extended.h"

namespace {

using pirwen::soft::Float80;

// The four digits before the colon hold sign and exponent, those after it the significand:
// "3FFF:8000000000000000" is 1.0. Malformed text makes the library calls throw, which fails the
// test.
Float80 Parse(const std::string& text) {
    // "SSSS:MMMMMMMMMMMMMMMM"
    return {std::stoull(text.substr(5), nullptr, 16), static_cast<std::uint16_t>(std::stoul(text.substr(0, 4), nullptr, 16))};
}

// The inverse of Parse. Results are compared as strings, so the upper case and zero padding must
// match the vector file. The 21 characters and the terminator fit in the buffer.
std::string Text(Float80 x) {
    char text[24];
    std::snprintf(text, sizeof text, "%04X:%016llX", x.signExponent, static_cast<unsigned long long>(x.significand));
    return text;
}

// There is no default label, so a compiler can warn when an enumerator is added. The final return
// serves kUnordered and gives every path a value.
const char* OrderingName(pirwen::soft::Ordering o) {
    switch (o) {
        case pirwen::soft::Ordering::kLess: return "less";
        case pirwen::soft::Ordering::kEqual: return "equal";
        case pirwen::soft::Ordering::kGreater: return "greater";
        case pirwen::soft::Ordering::kUnordered: break;
    }
    return "unordered";
}

// What the portable arithmetic gives for one line, in the line's own terms.
std::string Result(const std::string& op, const std::string& a, const std::string& b) {
    using namespace pirwen::soft;
    if (op == "add") return Text(Add(Parse(a), Parse(b)));
    if (op == "sub") return Text(Sub(Parse(a), Parse(b)));
    if (op == "mul") return Text(Mul(Parse(a), Parse(b)));
    if (op == "div") return Text(Div(Parse(a), Parse(b)));
    if (op == "compare") return OrderingName(Compare(Parse(a), Parse(b)));
    if (op == "sqrt") return Text(Sqrt(Parse(a)));
    if (op == "double") {
        // The double is shown by its bits, as 16 hex digits, so that NaN payloads and the sign of
        // zero take part in the comparison.
        const double d = ToDouble(Parse(a));
        std::uint64_t bits;
        std::memcpy(&bits, &d, sizeof bits);
        char text[20];
        std::snprintf(text, sizeof text, "%016llX", static_cast<unsigned long long>(bits));
        return text;
    }
    // This text contains spaces, while an expected value is one word, so a misspelt operation
    // counts as a mismatch and is not passed over.
    return "unknown operation " + op;
}

TEST(SoftExtended, SpecialEncodingsGiveTheUnitsResults) {
    std::ifstream file(std::string(PIRWEN_VECTORS_DIR) + "/extended_special.txt", std::ios::binary);
    ASSERT_TRUE(file) << "extended_special.txt not found";
    std::string line;
    int lines = 0, mismatches = 0;
    while (std::getline(file, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string op, a, b, expected;
        fields >> op >> a;
        // Unary lines have no second operand. Reading b for them would swallow the expected result
        // and leave expected empty.
        if (op != "sqrt" && op != "double") fields >> b;
        fields >> expected;
        ++lines;
        const std::string got = Result(op, a, b);
        // The count goes up only when the texts differ, since && stops at the first false operand.
        // Ten failures are printed; later ones are still counted for the final check.
        if (got != expected && ++mismatches <= 10) ADD_FAILURE() << line << ": got " << got;
    }
    // An empty or truncated vector file would produce no mismatches, so the number of lines is
    // checked as well.
    EXPECT_GT(lines, 2000);
    EXPECT_EQ(mismatches, 0) << "of " << lines;
}

}  // namespace

// Display text to an extended value, in two stages: the syntax is checked and
// split into a plain DecimalText, then the value is computed from it.
#include <algorithm>
#include <cstdint>

#include "pirwen/number_text.h"
#include "pow10.h"

namespace pirwen {
inline namespace PIRWEN_PATH {
namespace {

// Up to this many digits from the first nonzero one, the mantissa is below
// 10^19 < 2^64 and is accumulated exactly in an integer while scanning.
constexpr int kExactDigits = 19;

struct DecimalText {
    bool negative = false;
    std::string_view integerDigits;
    std::string_view fractionDigits;
    std::int64_t exponent = 0;  // -4999 .. 4999
    std::uint64_t exactMantissa = 0;  // the digits up to the 19th significant one
    std::size_t exactDigits = 0;      // how many digits, leading zeros included, it holds
};

bool IsDigit(char c) noexcept { return c >= '0' && c <= '9'; }

// Exponent digits are read only while the exponent so far is below this; a
// digit left unread then makes the text invalid, so exponents stop at 4999.
constexpr std::int64_t kExponentReadLimit = 500;

// Splits text into its parts; false when it is not a number. Only the space
// (code 32) counts as a blank.
bool Scan(std::string_view text, char separator, DecimalText& out) noexcept {
    const char* p = text.data();
    const char* const end = p + text.size();
    int significant = 0;
    auto digitsFrom = [&](const char* start) {
        for (; p != end && IsDigit(*p); ++p) {
            if (significant == kExactDigits) continue;
            out.exactMantissa = out.exactMantissa * 10 + static_cast<unsigned>(*p - '0');
            ++out.exactDigits;
            if (out.exactMantissa != 0) ++significant;
        }
        return std::string_view(start, static_cast<std::size_t>(p - start));
    };

    while (p != end && *p == ' ') ++p;
    if (p != end && (*p == '+' || *p == '-')) out.negative = *p++ == '-';
    out.integerDigits = digitsFrom(p);
    bool hasSeparator = false;
    if (p != end && *p == separator) {
        hasSeparator = true;
        ++p;
        out.fractionDigits = digitsFrom(p);
    }
    if (out.integerDigits.empty() && !hasSeparator) return false;

    if (p != end && (*p == 'E' || *p == 'e')) {
        ++p;
        bool negativeExponent = false;
        if (p != end && (*p == '+' || *p == '-')) negativeExponent = *p++ == '-';
        std::int64_t exponent = 0;
        while (p != end && IsDigit(*p) && exponent < kExponentReadLimit)
            exponent = exponent * 10 + (*p++ - '0');
        if (p != end && IsDigit(*p)) return false;
        out.exponent = negativeExponent ? -exponent : exponent;
    }
    while (p != end && *p == ' ') ++p;
    return p == end;
}

// The mantissa M of all digits, integer digits first:
//     for each digit d: M := M * 10, then M := M + d   (each step rounded)
// While M has at most 19 digits from its first nonzero one it is exact; the
// scan has accumulated it in an integer. From the 20th such digit on, the
// steps go on in extended arithmetic. Once M has overflowed to infinity it
// stays there, so the loop looks for that only now and then and stops early.
Extended Mantissa(const DecimalText& number) noexcept {
    Extended m = FromUInt64(number.exactMantissa);
    if (number.exactDigits == number.integerDigits.size() + number.fractionDigits.size()) return m;
    std::size_t exact = number.exactDigits;  // digits already in m
    auto rest = [&exact](std::string_view digits) {
        const std::size_t skipped = std::min(exact, digits.size());
        exact -= skipped;
        return digits.substr(skipped);
    };
    std::size_t sinceCheck = 0;
    for (std::string_view digits : {rest(number.integerDigits), rest(number.fractionDigits)}) {
        for (char c : digits) {
            m = MulTenAdd(m, c - '0');
            if (++sinceCheck == 64) {
                if (IsInfinite(m)) return m;
                sinceCheck = 0;
            }
        }
    }
    return m;
}

// |n| at which ScaleByPowerOfTen gives infinity or zero whatever the value.
constexpr std::int64_t kScaleClamp = 5120;

[[noreturn]] void RaiseNotANumber(std::string_view text) {
    constexpr std::string_view kTail = "' is not a valid floating point value";
    std::string message;
    message.reserve(text.size() + kTail.size() + 1);
    message += '\'';
    message += text;
    message += kTail;
    throw EConvertError(std::move(message));
}

}  // namespace

Extended ParseNumber(std::string_view text) {
    const char separator = DecimalSeparator();
    DecimalText number;
    if (!Scan(text, separator, number)) RaiseNotANumber(text);

    const Extended mantissa = Mantissa(number);
    // An overflow of the digits alone is an error, although a large negative
    // n would scale them back to zero.
    if (IsInfinite(mantissa)) RaiseNotANumber(text);
    const std::int64_t n = std::clamp<std::int64_t>(
        number.exponent - static_cast<std::int64_t>(number.fractionDigits.size()),
        -kScaleClamp, kScaleClamp);
    Extended value = pow10::Scale(mantissa, static_cast<int>(n));
    if (IsInfinite(value)) RaiseNotANumber(text);
    if (number.negative) value = Neg(value);
    return value;
}

}  // namespace PIRWEN_PATH
}  // namespace pirwen
